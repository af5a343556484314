#include "runtime/signals_linux.h"

#include <cerrno>
#include <csignal>

namespace runtime {
namespace {

constinit TerminalModeActions terminal_modes{.restore = nullptr, .reapply = nullptr};
volatile std::sig_atomic_t times_continued = 0;

void RestoreTerminalModes() {
  if (terminal_modes.restore != nullptr) terminal_modes.restore();
}

// As the table sets them (InstallSignalTable).
void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = 0;
  (void)sigfillset(&action.sa_mask);
  (void)sigaction(signal_number, &action, nullptr);
}

// Lets a signal sent while it was held act now.
void Unblock(int signal_number) {
  sigset_t one;
  (void)sigemptyset(&one);
  (void)sigaddset(&one, signal_number);
  (void)sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

// The signal once more, with its default action. The handler holds it, so it
// acts only when let through here.
void RaiseWithDefaultAction(int signal_number) {
  SetHandler(signal_number, SIG_DFL);
  (void)raise(signal_number);
  Unblock(signal_number);
}

void RestoreAndEnd(int signal_number) { EndBySignal(signal_number); }

// The stop happens inside RaiseWithDefaultAction; SIGCONT goes on from there.
// A process group without a shell to continue it (orphaned) is not stopped by
// these signals: the kernel drops them, and the run goes on with the modes put
// back.
void RestoreAndStop(int signal_number) {
  const int saved_errno = errno;
  RestoreTerminalModes();
  RaiseWithDefaultAction(signal_number);
  SetHandler(signal_number, RestoreAndStop);
  errno = saved_errno;
}

void ReapplyOnContinue(int) {
  const int saved_errno = errno;
  times_continued = times_continued + 1;
  if (terminal_modes.reapply != nullptr) terminal_modes.reapply();
  errno = saved_errno;
}

struct Entry {
  int signal_number;
  void (*handler)(int);
};

// Every signal whose default action ends or stops the process, SIGCONT, and
// their handlers; SIGFPE and SIGPIPE are InstallSignalTable's. SIGKILL and
// SIGSTOP cannot be caught. Left at their default are the signals that no one
// sends to a program that does not ask for them (SIGSTKFLT, the real-time
// signals): each row costs the start-up a system call.
constexpr Entry kTable[] = {
    {SIGHUP, RestoreAndEnd},   {SIGINT, RestoreAndEnd},      {SIGQUIT, RestoreAndEnd},
    {SIGTERM, RestoreAndEnd},  {SIGUSR1, RestoreAndEnd},     {SIGUSR2, RestoreAndEnd},
    {SIGALRM, RestoreAndEnd},  {SIGVTALRM, RestoreAndEnd},   {SIGPROF, RestoreAndEnd},
    {SIGXCPU, RestoreAndEnd},  {SIGXFSZ, RestoreAndEnd},     {SIGPOLL, RestoreAndEnd},
    {SIGPWR, RestoreAndEnd},   {SIGSYS, RestoreAndEnd},      {SIGTRAP, RestoreAndEnd},
    {SIGABRT, RestoreAndEnd},  {SIGSEGV, RestoreAndEnd},     {SIGBUS, RestoreAndEnd},
    {SIGILL, RestoreAndEnd},   {SIGTSTP, RestoreAndStop},    {SIGTTIN, RestoreAndStop},
    {SIGTTOU, RestoreAndStop}, {SIGCONT, ReapplyOnContinue},
};

bool IsIgnore(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

void SetTerminalModeActions(const TerminalModeActions& actions) { terminal_modes = actions; }

void InstallSignalTable(FaultHandler floating_point_fault) {
  // Held while the table goes in: a signal that the parent ignores and that
  // comes before its ignore is put back is dropped with the ignore.
  const AllSignalsHeld held;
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

  // The capture never returns from a run's own fault: the whole end sequence
  // runs inside it. So nothing is held there (a signal that should end a
  // report stuck on a stopped terminal still does), and SA_NODEFER lets a
  // fault in the end sequence itself reach the capture.
  action.sa_sigaction = floating_point_fault;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  (void)sigemptyset(&action.sa_mask);
  (void)sigaction(SIGFPE, &action, nullptr);

  // A write to a pipe without a reader fails instead of ending the run.
  action.sa_handler = SIG_IGN;
  action.sa_flags = 0;
  (void)sigaction(SIGPIPE, &action, nullptr);
}

void EndBySignal(int signal_number) {
  const AllSignalsHeld held;
  RestoreTerminalModes();
  RaiseWithDefaultAction(signal_number);
}

int TimesContinued() { return times_continued; }

}  // namespace runtime
