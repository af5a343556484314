#pragma once
// Running a child traced with PTRACE_O_TRACESYSGOOD up to its next write(2)
// to standard output: for the suites' terminal session and for hold-in-write,
// which stop a program at one of its writes.

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace testing_support {

// ptrace takes its numbers (options, signals, sizes) in pointer arguments.
inline void* AsPointer(std::uintptr_t value) {
  return reinterpret_cast<void*>(value);  // NOLINT(performance-no-int-to-ptr)
}

// Runs the child to its next stop at the entry of a write(2) to standard
// output, passing on any signal on the way. `wait_for_change(status)` waits
// for the child's next change of state; the run ends (false) when it fails or
// the change is no stop, `status` then telling which.
template <typename WaitForChange>
bool RunToStandardOutputWrite(pid_t child, int& status, WaitForChange wait_for_change) {
  int pending_signal = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, child, nullptr, AsPointer(static_cast<std::uintptr_t>(pending_signal)));
    if (!wait_for_change(status) || !WIFSTOPPED(status)) return false;
    pending_signal = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pending_signal = WSTOPSIG(status);  // a signal on its way: pass it on
      continue;
    }
    struct __ptrace_syscall_info call {};
    ptrace(PTRACE_GET_SYSCALL_INFO, child, AsPointer(sizeof call), &call);
    if (call.op == PTRACE_SYSCALL_INFO_ENTRY && call.entry.nr == SYS_write &&
        call.entry.args[0] == STDOUT_FILENO) {
      return true;
    }
  }
}

}  // namespace testing_support
