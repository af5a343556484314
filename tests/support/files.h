#pragma once
// Files for the suites: whole-file reads, waits for a file to appear, and
// temporary directories and files that clean up after themselves.

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/wait.h"

namespace testing_support {

// The file's bytes; "" where it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Waits until the file exists, for at most `deadline`; true when it exists.
bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds deadline = kDeadline);

// A descriptor of a fresh temporary file that holds `bytes`, read from its
// start; the file has no name, so it goes with its last descriptor.
int AnonymousFile(const std::string& bytes = "");

// A fresh directory named after `prefix` in the system's temporary directory,
// removed with everything in it at destruction.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(const std::string& prefix);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
