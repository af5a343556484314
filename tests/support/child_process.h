#pragma once
// Runs a program as a child process and collects what it leaves: its exit
// status or signal, its standard output and its standard error.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/text.h"

namespace testing_support {

// How a child process ended, from its wait status.
struct ProcessEnd {
  bool exited = false;  // false: ended by a signal
  int exit_status = -1;
  int signal = 0;
};
ProcessEnd EndOf(int wait_status);

// A file of /proc/PID whole; "" once the process is gone, where a stream
// read would fail half way (ESRCH).
std::string ReadProcessFile(pid_t pid, const char* name);

// A running process's state letter from /proc (S asleep in a wait that a
// signal ends, T stopped, Z ended but not yet reaped); '?' once it is gone.
char ProcessState(pid_t pid);

// Between fork and exec: the child's descriptor `fd` becomes a copy of
// `source`, or is closed where `source` is -1.
void ConnectInChild(int fd, int source);

// What the child's standard error (fd 2) leads to.
enum class ErrorTarget {
  kPipe,          // a pipe the parent reads
  kFile,          // a regular file, read back after the exit
  kClosedPipe,    // a pipe whose reader is already gone
  kClosed,        // fd 2 closed
  kFull,          // /dev/full: every write fails
  kSameAsOutput,  // standard output's pipe: both in one order
};

struct ChildResult : ProcessEnd {
  std::string output;
  std::string error;  // empty where the target can't be read back
};

// `input`, when given, is the child's whole standard input (a file it reads
// from the start); otherwise the child shares the test's.
ChildResult RunChild(const std::vector<std::string>& argv,
                     ErrorTarget error_target = ErrorTarget::kPipe,
                     const std::optional<std::string>& input = std::nullopt);

// Standard output of a command run through the shell (addr2line, objdump);
// its wait status in `status` when that is given.
std::string CommandOutput(const std::string& command, int* status = nullptr);

}  // namespace testing_support
