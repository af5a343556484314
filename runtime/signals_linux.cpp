#include "runtime/signals_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "runtime/write_all_linux.h"

namespace runtime {
namespace {

constinit TerminalModeActions terminal_modes{.restore = nullptr, .reapply = nullptr};
volatile std::sig_atomic_t times_continued = 0;
// Set while a held stop is let through: the continue handler then only
// counts, and LetHeldStopThrough changes the modes again itself once the stop
// signals are held again.
volatile std::sig_atomic_t stop_under_way = 0;
// Set once by InstallSignalTable, with every signal held.
constinit unsigned long fault_signals_left_alone = 0;  // one bit per signal number
constinit unsigned long held_stops = 0;                // one bit per signal number
constinit int held_stop_descriptor = -1;
constinit pid_t own_process_group = 0;
// A job goes between the terminal's foreground and its background while it
// is stopped: the foreground is looked at again after each continue.
constinit int foreground_looked_at = -1;  // times_continued then
constinit bool in_background = false;

// Where there is no descriptor to wait on, a wait for a writable descriptor
// looks at the pending signals this often.
constexpr int kHeldStopLookMilliseconds = 50;

unsigned long Bit(int signal_number) { return 1UL << static_cast<unsigned>(signal_number); }

void RestoreTerminalModes() {
  if (terminal_modes.restore != nullptr) terminal_modes.restore();
}

void ReapplyTerminalModes() {
  if (terminal_modes.reapply != nullptr) terminal_modes.reapply();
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
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  (void)sigaction(signal_number, &default_action, nullptr);
  (void)raise(signal_number);
  ChangeMask(SIG_UNBLOCK, signal_number);
}

void RestoreAndEnd(int signal_number) { EndBySignal(signal_number); }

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

// Every signal whose default action ends the process, SIGCONT, and their
// handlers; the fault signals and the stops are InstallSignalTable's, and so
// is SIGPIPE. SIGKILL and SIGSTOP cannot be caught. Left at their default are the
// signals that no one sends to a program that does not ask for them
// (SIGSTKFLT, the real-time signals): each row costs the start-up a system
// call.
constexpr Entry kTable[] = {
    {SIGHUP, RestoreAndEnd},    {SIGINT, RestoreAndEnd},    {SIGQUIT, RestoreAndEnd},
    {SIGTERM, RestoreAndEnd},   {SIGUSR1, RestoreAndEnd},   {SIGUSR2, RestoreAndEnd},
    {SIGALRM, RestoreAndEnd},   {SIGVTALRM, RestoreAndEnd}, {SIGPROF, RestoreAndEnd},
    {SIGXCPU, RestoreAndEnd},   {SIGXFSZ, RestoreAndEnd},   {SIGPOLL, RestoreAndEnd},
    {SIGPWR, RestoreAndEnd},    {SIGSYS, RestoreAndEnd},    {SIGABRT, RestoreAndEnd},
    {SIGCONT, CountAndReapply},
};

// Held for the writers, who let them through where the modes can be put back
// (LetHeldStopThrough); with their default action, so that the kernel stops
// the process on the very signal sent. A continue that comes first drops the
// pending stop, as for any process; a stop that a handler sent itself again
// would drop the continue instead, and a continue in between would be lost.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The signals of the run's own faults, SIGFPE (the fault capture's, which
// holds nothing) last.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGFPE};

bool IsIgnore(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// A descriptor of the program's own never takes a standard stream's number:
// one that the parent left closed stays closed.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  (void)close(fd);
  return moved;
}

// Where there is no descriptor for them: whether a held stop is pending.
bool HeldStopPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int signal_number : kStopSignals) {
    if ((held_stops & Bit(signal_number)) != 0 && sigismember(&pending, signal_number) == 1) {
      return true;
    }
  }
  return false;
}

// The held stop acts in the unblock, the kernel's own stop of the process,
// unless a continue has dropped it since. Either way a continue has come by
// the time the unblock returns: it is counted here too, for a SIGCONT that
// the parent left blocked reaches no handler. Every other signal is held
// while the modes are put back and changed again, and the stops are held
// again before the modes are changed again, so that another stop meanwhile
// finds the modes put back.
void LetHeldStopThrough() {
  const AllSignalsHeld held;
  stop_under_way = 1;
  RestoreTerminalModes();
  sigset_t through = held.previous();
  for (const int signal_number : kStopSignals) {
    if ((held_stops & Bit(signal_number)) != 0) (void)sigdelset(&through, signal_number);
  }
  (void)sigprocmask(SIG_SETMASK, &through, nullptr);
  sigset_t all;
  (void)sigfillset(&all);
  (void)sigprocmask(SIG_SETMASK, &all, nullptr);
  times_continued = times_continued + 1;
  stop_under_way = 0;
  ReapplyTerminalModes();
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
  // The continue handler, the one that returns, ends an interrupted wait or
  // write with EINTR instead of restarting it, so that the writer learns of
  // the continue and does not send bytes meant for a cursor the shell has
  // moved since; the others never return.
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

  // The stops the parent left neither ignored nor blocked are held. An
  // exec'd process can only have found them ignored or at their default.
  sigset_t stops;
  (void)sigemptyset(&stops);
  for (const int signal_number : kStopSignals) {
    struct sigaction found;
    if (sigaction(signal_number, nullptr, &found) == 0 && !IsIgnore(found) &&
        sigismember(&mask, signal_number) == 0) {
      held_stops |= Bit(signal_number);
      (void)sigaddset(&stops, signal_number);
    }
  }
  if (held_stops != 0) {
    (void)sigorset(&mask, &mask, &stops);
    held_stop_descriptor = AboveStandardStreams(signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC));
  }
  // A held stop acts only where a writer waits, so no write to the terminal
  // may sleep: standard output, where it is the terminal, gets a description
  // of its own (standard error with the first error report).
  own_process_group = getpgrp();
  if (const pid_t foreground = tcgetpgrp(STDOUT_FILENO); foreground >= 0) {
    in_background = foreground != own_process_group;
    foreground_looked_at = 0;
    GiveTerminalADescriptionOfItsOwn(STDOUT_FILENO);
  }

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

ssize_t WaitThenWrite(int fd, const char* bytes, std::size_t length) {
  struct pollfd waits[] = {{.fd = fd, .events = POLLOUT, .revents = 0},
                           {.fd = held_stop_descriptor, .events = POLLIN, .revents = 0}};
  const bool look = held_stop_descriptor < 0 && held_stops != 0;
  if (poll(waits, 2, look ? kHeldStopLookMilliseconds : -1) < 0) return -1;
  if ((waits[1].revents & POLLIN) != 0 || (look && HeldStopPending())) {
    LetHeldStopThrough();
    errno = EINTR;
    return -1;
  }
  if (waits[0].revents == 0) {
    errno = EINTR;  // the look's timeout
    return -1;
  }
  if ((held_stops & Bit(SIGTTOU)) != 0) {
    if (const int continued = times_continued; continued != foreground_looked_at) {
      const pid_t foreground = tcgetpgrp(fd);
      in_background = foreground >= 0 && foreground != own_process_group;
      foreground_looked_at = continued;
    }
    if (in_background) {
      ChangeMask(SIG_UNBLOCK, SIGTTOU);
      const ssize_t written = write(fd, bytes, length);
      const int saved_errno = errno;
      ChangeMask(SIG_BLOCK, SIGTTOU);
      errno = saved_errno;
      return written;
    }
  }
  return write(fd, bytes, length);
}

}  // namespace runtime
