#include "runtime/signals_linux.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace runtime {
namespace {

constinit TerminalModeActions terminal_modes{.restore = nullptr, .reapply = nullptr};
volatile std::sig_atomic_t times_continued = 0;
// Set while a stop handler runs: the continue handler then only counts, and
// the stop handler changes the modes again itself once it is done.
volatile std::sig_atomic_t stop_under_way = 0;
// Set once by InstallSignalTable, with every signal held.
constinit unsigned long fault_signals_left_alone = 0;  // one bit per signal number
constinit bool continue_held_at_start = false;

unsigned long Bit(int signal_number) { return 1UL << static_cast<unsigned>(signal_number); }

void RestoreTerminalModes() {
  if (terminal_modes.restore != nullptr) terminal_modes.restore();
}

void ReapplyTerminalModes() {
  if (terminal_modes.reapply != nullptr) terminal_modes.reapply();
}

// As the table sets them (InstallSignalTable).
void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = 0;
  (void)sigfillset(&action.sa_mask);
  (void)sigaction(signal_number, &action, nullptr);
}

void ChangeMask(int how, int signal_number) {
  sigset_t one;
  (void)sigemptyset(&one);
  (void)sigaddset(&one, signal_number);
  (void)sigprocmask(how, &one, nullptr);
}

// The signal once more, with its default action. The handler holds it, so it
// acts only when let through here.
void RaiseWithDefaultAction(int signal_number) {
  SetHandler(signal_number, SIG_DFL);
  (void)raise(signal_number);
  ChangeMask(SIG_UNBLOCK, signal_number);
}

void RestoreAndEnd(int signal_number) { EndBySignal(signal_number); }

// The stop is the signal sent once more with its default action, let through
// the handler's mask at one moment. A continue may come at any moment of this
// handler and must never be lost, so SIGCONT is let in at once and counted by
// its handler; the stop signal sent here discards any continue still queued
// (a stop signal drops pending continues, a continue drops pending stops):
//   - counted before the signal is sent again: the stop is taken back;
//   - after it: the kernel drops the stop before it is let through;
//   - after the stop: it ends the stop as usual.
// A process group without a shell to continue it (orphaned) is not stopped by
// these signals: the kernel drops them, and the run goes on with the modes put
// back, to be changed again at the next continue.
void RestoreAndStop(int signal_number) {
  const int saved_errno = errno;
  const std::sig_atomic_t continued = times_continued;
  stop_under_way = 1;
  // A continue since this signal was taken is let in here, after `continued`.
  if (!continue_held_at_start) ChangeMask(SIG_UNBLOCK, SIGCONT);
  RestoreTerminalModes();
  SetHandler(signal_number, SIG_DFL);
  (void)kill(getpid(), signal_number);
  if (times_continued == continued) {
    ChangeMask(SIG_UNBLOCK, signal_number);  // the stop
    ChangeMask(SIG_BLOCK, signal_number);
  } else {
    SetHandler(signal_number, SIG_IGN);  // discards the one sent
  }
  // Held again before the handler goes back: another stop signal meanwhile
  // stops the process with its modes still put back.
  SetHandler(signal_number, RestoreAndStop);
  stop_under_way = 0;
  if (times_continued != continued) ReapplyTerminalModes();
  errno = saved_errno;
}

void CountAndReapply(int) {
  const int saved_errno = errno;
  times_continued = times_continued + 1;
  if (stop_under_way == 0) ReapplyTerminalModes();
  errno = saved_errno;
}

// SIGSEGV, SIGBUS, SIGILL, SIGTRAP: the run's own fault, or a signal sent.
void OnFaultSignal(int signal_number, siginfo_t* info, void*) {
  if (!SentAndLeftAlone(signal_number, *info)) EndBySignal(signal_number);
}

struct Entry {
  int signal_number;
  void (*handler)(int);
};

// Every signal whose default action ends or stops the process, SIGCONT, and
// their handlers; the fault signals are InstallSignalTable's, and so is
// SIGPIPE. SIGKILL and SIGSTOP cannot be caught. Left at their default are the
// signals that no one sends to a program that does not ask for them
// (SIGSTKFLT, the real-time signals): each row costs the start-up a system
// call.
constexpr Entry kTable[] = {
    {SIGHUP, RestoreAndEnd},    {SIGINT, RestoreAndEnd},    {SIGQUIT, RestoreAndEnd},
    {SIGTERM, RestoreAndEnd},   {SIGUSR1, RestoreAndEnd},   {SIGUSR2, RestoreAndEnd},
    {SIGALRM, RestoreAndEnd},   {SIGVTALRM, RestoreAndEnd}, {SIGPROF, RestoreAndEnd},
    {SIGXCPU, RestoreAndEnd},   {SIGXFSZ, RestoreAndEnd},   {SIGPOLL, RestoreAndEnd},
    {SIGPWR, RestoreAndEnd},    {SIGSYS, RestoreAndEnd},    {SIGABRT, RestoreAndEnd},
    {SIGTSTP, RestoreAndStop},  {SIGTTIN, RestoreAndStop},  {SIGTTOU, RestoreAndStop},
    {SIGCONT, CountAndReapply},
};

// The signals of the run's own faults, SIGFPE (the fault capture's, which
// holds nothing) last.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGFPE};

bool IsIgnore(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

void SetTerminalModeActions(const TerminalModeActions& actions) { terminal_modes = actions; }

void InstallSignalTable(FaultHandler floating_point_fault) {
  // Held while the table goes in: a signal that the parent ignores and that
  // comes before its ignore is put back is dropped with the ignore.
  sigset_t all;
  (void)sigfillset(&all);
  sigset_t mask;  // the process's, from its parent
  (void)sigprocmask(SIG_BLOCK, &all, &mask);
  struct sigaction action {};
  (void)sigfillset(&action.sa_mask);
  // The handlers that return (stop, continue) end an interrupted write with
  // EINTR instead of restarting it, so that the writer learns of the stop and
  // does not send bytes meant for a cursor the shell has moved since; the
  // others never return.
  action.sa_flags = 0;
  for (const Entry& entry : kTable) {
    action.sa_handler = entry.handler;
    // An ignore the process started with stays. A sanitizer's handler gives
    // way: the parent must see the signal, and the handler's report could
    // wait for ever on a stopped terminal.
    struct sigaction previous;
    if (sigaction(entry.signal_number, &action, &previous) == 0 && IsIgnore(previous)) {
      (void)sigaction(entry.signal_number, &previous, nullptr);
    }
  }

  // The run's own faults are caught whatever the parent left: their handlers
  // go in over an ignore, and they are let through a mask the process started
  // with. Sent by another process, such a signal then has no effect, as the
  // parent wanted (SentAndLeftAlone). The capture never returns from a run's
  // own fault: the whole end sequence runs inside it. So nothing is held
  // there (a signal that should end a report stuck on a stopped terminal still
  // does), and SA_NODEFER lets a fault in the end sequence itself reach it.
  for (const int signal_number : kFaultSignals) {
    const bool capture = signal_number == SIGFPE;
    action.sa_sigaction = capture ? floating_point_fault : OnFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | (capture ? SA_NODEFER : 0);
    if (capture) (void)sigemptyset(&action.sa_mask);
    struct sigaction previous;
    const bool ignored = sigaction(signal_number, &action, &previous) == 0 && IsIgnore(previous);
    if (ignored || sigismember(&mask, signal_number) == 1) {
      fault_signals_left_alone |= Bit(signal_number);
      (void)sigdelset(&mask, signal_number);
    }
  }
  continue_held_at_start = sigismember(&mask, SIGCONT) == 1;

  // A write to a pipe without a reader fails instead of ending the run.
  action.sa_handler = SIG_IGN;
  action.sa_flags = 0;
  (void)sigaction(SIGPIPE, &action, nullptr);
  (void)sigprocmask(SIG_SETMASK, &mask, nullptr);
}

bool SentAndLeftAlone(int signal_number, const siginfo_t& info) {
  return info.si_code <= 0 && (fault_signals_left_alone & Bit(signal_number)) != 0;
}

void EndBySignal(int signal_number) {
  const AllSignalsHeld held;
  RestoreTerminalModes();
  RaiseWithDefaultAction(signal_number);
}

int TimesContinued() { return times_continued; }

}  // namespace runtime
