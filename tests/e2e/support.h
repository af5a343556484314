#pragma once
// What the end-to-end tests share: files and directories, and the report lines
// as a UTF-8 terminal shows them.

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/expected_report.h"

namespace e2e {

// Polls until the file exists or the deadline passes; true when it exists.
bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds deadline);

std::string ReadFile(const std::filesystem::path& path);

// A fresh directory, removed with everything in it at destruction.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The label and the report's lines as a UTF-8 terminal shows them.
inline const std::string& kLabel = expected::kLabelUtf8;
inline const std::string kLine1 = kLabel + expected::kLineRest1;
inline const std::string kLine2 = kLabel + expected::kLineRest2;

// `count` characters of UTF-8 text from character `first` on.
std::string Characters(const std::string& utf8, std::size_t first, std::size_t count);

}  // namespace e2e
