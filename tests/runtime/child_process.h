#pragma once
// Runs a probe as a child process and collects what it leaves: its exit
// status or signal, its standard output and its standard error.

#include <string>
#include <vector>

namespace testing_support {

// What the child's standard error (fd 2) leads to.
enum class ErrorTarget {
  kPipe,          // a pipe the parent reads
  kFile,          // a regular file, read back after the exit
  kClosedPipe,    // a pipe whose reader is already gone
  kClosed,        // fd 2 closed
  kFull,          // /dev/full: every write fails
  kSameAsOutput,  // standard output's pipe: both in one order
};

struct ChildResult {
  bool exited = false;  // false: ended by a signal
  int exit_status = -1;
  int signal = 0;
  std::string output;
  std::string error;  // empty where the target can't be read back
};

ChildResult RunChild(const std::vector<std::string>& argv,
                     ErrorTarget error_target = ErrorTarget::kPipe);

// Standard output of a command run through the shell (addr2line, objdump);
// its wait status in `status` when that is given.
std::string CommandOutput(const std::string& command, int* status = nullptr);

// The lines of `text`, each without its line end ("\r\n" or "\n").
std::vector<std::string> SplitLines(const std::string& text, const std::string& line_end);

}  // namespace testing_support
