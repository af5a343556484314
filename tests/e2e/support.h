#pragma once
// What the end-to-end tests share: running a helper program (tmux) and reading
// what it prints, files, and the report lines as a UTF-8 terminal shows them.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string output;
};

// Runs argv[0] found on PATH with the arguments and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& argv);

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

// The label's bytes C4 E0 ED EE in the system ANSI code page, as UTF-8.
#if CALC_ANSI_CODE_PAGE == 1251
inline const std::string kLabel = "Дано";
#elif CALC_ANSI_CODE_PAGE == 1252
inline const std::string kLabel = "Äàíî";
#else
#error "the expected label is written for code pages 1251 and 1252"
#endif

// The report's lines as a UTF-8 terminal shows them.
inline const std::string kLine1 =
    kLabel + " : x = 1.5 , y = 2.2 , Q = 1.267 , Z = 2.033 , U = 3.700";
inline const std::string kLine2 =
    kLabel + " : x = 2.6 , y = 0.2 , Q = 0.830 , Z = 0.573 , U = 2.800";

// `count` characters of UTF-8 text from character `first` on.
std::string Characters(const std::string& utf8, std::size_t first, std::size_t count);

}  // namespace e2e
