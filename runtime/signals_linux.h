#pragma once
// The program's signal dispositions on Linux, all set in one table at
// start-up (signals_linux.cpp), and what the table offers the part of the
// program that changes the terminal's modes. In short:
//   - every signal whose default action ends the process (but those no one
//     sends unasked: SIGSTKFLT, the real-time ones): the terminal's modes put
//     back, then that default action, so that the parent sees the same end as
//     without the program's handler;
//   - the signals of the run's own faults (SIGFPE, the fault capture's;
//     SIGSEGV, SIGBUS, SIGILL, SIGTRAP): caught even where the parent left
//     them ignored or blocked, and let through its mask; the modes put back,
//     then the default action, for all but a floating-point fault of the run.
//     Sent by another process while the parent had it ignored or blocked, such
//     a signal has no effect, as it would have had without the program;
//   - SIGTSTP, SIGTTIN, SIGTTOU: held, with their default action. The
//     writers wait for a held stop as they wait for their descriptor, and
//     let it through with the modes put back (LetHeldStopThrough): the kernel
//     then stops the process on the signal sent, and a continue that comes
//     first drops it, as for any program. A write to the terminal from the
//     background lets SIGTTOU through, for `stty tostop`;
//   - SIGCONT: counted, and the modes changed again when the process is in
//     the terminal's foreground;
//   - SIGPIPE: ignored, so that a write to a pipe without a reader fails
//     instead of ending the run.
// Any other signal the parent left ignored (nohup) stays ignored, and one it
// left blocked stays blocked. While a handler runs every other signal waits.

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

namespace runtime {

// What the part that changes the terminal's modes does for the table. Both
// are called with every signal held and must be async-signal-safe.
struct TerminalModeActions {
  // Puts back what the part changed, where its change is in force.
  void (*restore)();
  // The process was continued: changes the modes again where it should.
  void (*reapply)();
};

// Hands the actions to the table; call it with the signals held, before the
// first change.
void SetTerminalModeActions(const TerminalModeActions& actions);

// Every signal held off while this lives: no handler sees the terminal's
// modes half changed, and SIGTTOU cannot stop a background job that puts its
// modes back. Async-signal-safe.
class AllSignalsHeld {
 public:
  AllSignalsHeld() {
    sigset_t all;
    (void)sigfillset(&all);
    (void)sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~AllSignalsHeld() { (void)sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  // The mask from before, which comes back at the end.
  const sigset_t& previous() const { return previous_; }
  AllSignalsHeld(const AllSignalsHeld&) = delete;
  AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// The fault capture's SIGFPE handler.
using FaultHandler = void (*)(int signal_number, siginfo_t* info, void* context);

// Sets every disposition of the table, with `floating_point_fault` on SIGFPE.
// Called once by start-up, before anything changes the terminal's modes.
void InstallSignalTable(FaultHandler floating_point_fault);

// Puts the terminal's modes back, then ends the process by `signal_number`'s
// default action. For the fault capture's signals that are no run-time error.
void EndBySignal(int signal_number);

// Whether a fault signal (`info` its handler's) was sent by another process
// while the parent had left it ignored or blocked: it then has no effect.
bool SentAndLeftAlone(int signal_number, const siginfo_t& info);

// How many times the process has been continued (SIGCONT): whoever keeps a
// picture of the terminal knows it may have been written by others since.
int TimesContinued();

// write(2) as the writers make it: first a wait, in poll(2), until `fd`
// takes bytes or a held stop is pending. Such a stop is let through with the
// terminal's modes put back: the process stops there, unless a continue has
// come since and dropped it; after it the modes are changed again where they
// should be, the process counts as continued (TimesContinued: the terminal
// may have been written by others since), and the call fails with EINTR,
// nothing written. A write to the terminal from the background lets SIGTTOU
// through, so that the kernel stops the process as it stops any job that
// writes there under `stty tostop` (it lets a process that holds the signal
// write). Async-signal-safe.
ssize_t WaitThenWrite(int fd, const char* bytes, std::size_t length);

}  // namespace runtime
