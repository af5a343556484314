// hold-in-write WRITE FIRST_BYTES|fail [nonblocking] PROGRAM [ARGUMENTS...]
//
// Runs the program as its child and holds it in its WRITE-th write(2) to
// standard output (counted from 1) with the terminal's output stopped: the
// program then waits to write, as under a terminal that Ctrl+S stopped, until
// the terminal takes output again. With FIRST_BYTES > 0 that write first
// delivers only its first FIRST_BYTES bytes, so that the program waits to
// write the rest. With "fail" instead, that write fails (EBADF) and the
// program runs on at once, unheld. "nonblocking" starts the program on the
// terminal's file description made non-blocking, as a program run before can
// leave it, and makes it blocking again at the end. The program's pid goes into the file `pid` of
// the working directory once it is held; hold-in-write ends with the
// program's status (128 + the signal for a signal's end). For the suites
// that stop a program at each of its writes.

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#if defined(__aarch64__)
#include <asm/ptrace.h>
#include <elf.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/syscall_trace.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(125);
}

using testing_support::AsPointer;

// Runs the child to its next write to standard output; false when it ended
// first.
bool RunToWriteEntry(pid_t child) {
  int status = 0;
  return testing_support::RunToStandardOutputWrite(
      child, status, [child](int& change) { return waitpid(child, &change, __WALL) == child; });
}

// The held write's argument `argument` (0 the descriptor, 2 the length)
// becomes `value`.
void SetWriteArgument(pid_t child, int argument, unsigned long value) {
#if defined(__x86_64__) || defined(__i386__)
  struct user_regs_struct registers {};
  if (ptrace(PTRACE_GETREGS, child, nullptr, &registers) != 0) Fail("PTRACE_GETREGS");
#if defined(__x86_64__)
  (argument == 0 ? registers.rdi : registers.rdx) = value;
#else
  (argument == 0 ? registers.ebx : registers.edx) = static_cast<long>(value);
#endif
  if (ptrace(PTRACE_SETREGS, child, nullptr, &registers) != 0) Fail("PTRACE_SETREGS");
#elif defined(__aarch64__)
  struct user_pt_regs registers {};
  struct iovec vector = {.iov_base = &registers, .iov_len = sizeof registers};
  if (ptrace(PTRACE_GETREGSET, child, AsPointer(NT_PRSTATUS), &vector) != 0) Fail("GETREGSET");
  registers.regs[argument] = value;
  if (ptrace(PTRACE_SETREGSET, child, AsPointer(NT_PRSTATUS), &vector) != 0) Fail("SETREGSET");
#else
  (void)child;
  (void)argument;
  (void)value;
  (void)std::fputs("hold-in-write: cannot change a write on this processor\n", stderr);
  std::exit(125);
#endif
}

void SetNonBlocking(bool on) {
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  (void)fcntl(STDOUT_FILENO, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    (void)std::fputs(
        "usage: hold-in-write WRITE FIRST_BYTES|fail [nonblocking] PROGRAM [ARGUMENTS...]\n",
        stderr);
    return 2;
  }
  const int write_number = std::atoi(argv[1]);
  const bool fails = std::strcmp(argv[2], "fail") == 0;
  const unsigned long first_bytes = fails ? 0 : std::strtoul(argv[2], nullptr, 10);
  int program = 3;
  const bool non_blocking = std::strcmp(argv[3], "nonblocking") == 0;
  if (non_blocking) ++program;
  if (program >= argc) return 2;

  if (non_blocking) SetNonBlocking(true);
  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[program], argv + program);
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) Fail("exec");
  ptrace(PTRACE_SETOPTIONS, child, nullptr, AsPointer(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  for (int write = 1; write <= write_number; ++write) {
    if (!RunToWriteEntry(child)) Fail("the program ended before the write");
  }
  if (fails) {
    // A descriptor that is none: the write fails with EBADF, and the
    // program goes on untouched.
    SetWriteArgument(child, 0, static_cast<unsigned long>(-1));
    ptrace(PTRACE_DETACH, child, nullptr, nullptr);
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  if (first_bytes > 0) {
    SetWriteArgument(child, 2, first_bytes);
    if (!RunToWriteEntry(child)) Fail("the program ended before the rest of the write");
  }
  (void)tcflow(STDOUT_FILENO, TCOOFF);
  std::ofstream("pid.part") << child << '\n';
  if (std::rename("pid.part", "pid") != 0) Fail("pid");
  ptrace(PTRACE_DETACH, child, nullptr, nullptr);

  while (waitpid(child, &status, 0) < 0) {
  }
  if (non_blocking) SetNonBlocking(false);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
