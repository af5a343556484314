#include "tests/support/terminal_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/probe.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/wait.h"

namespace testing_support {
namespace {

using std::chrono::steady_clock;

// The descriptor a standard stream is connected to; -1 for a closed one.
int SourceOf(Stream stream, int terminal, int full) {
  switch (stream) {
    case Stream::kTerminal:
      return terminal;
    case Stream::kFull:
      return full;
    case Stream::kClosed:
      break;
  }
  return -1;
}

// Writes `text` to the file at `path` whole; false when it could not.
bool WriteWhole(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && written;
}

// In the child, before its exec: a mount namespace of its own (in a user
// namespace of its own where it is not root) in which each folder is covered
// by an empty one. False when that could not be done.
bool HideFolders(const std::vector<std::string>& folders) {
  const uid_t user = geteuid();
  const gid_t group = getegid();
  if (user == 0) {
    if (unshare(CLONE_NEWNS) != 0) return false;
  } else if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
             !WriteWhole("/proc/self/setgroups", "deny") ||
             !WriteWhole("/proc/self/uid_map",
                         std::to_string(user) + " " + std::to_string(user) + " 1") ||
             !WriteWhole("/proc/self/gid_map",
                         std::to_string(group) + " " + std::to_string(group) + " 1")) {
    return false;
  }
  // Nothing mounted here may reach the test's own namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  for (const std::string& folder : folders) {
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) return false;
  }
  return true;
}

// A pseudo-terminal of the options' size and local modes, its master side
// non-blocking.
void OpenTerminal(const SessionOptions& options, int& master, int& slave) {
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  struct termios modes {};
  if (options.local_modes_on != 0 && tcgetattr(slave, &modes) == 0) {
    modes.c_lflag |= options.local_modes_on;
    tcsetattr(slave, TCSANOW, &modes);
  }
}

// In the child, before its exec: signals as a fresh login has them, then as
// the options leave them.
void SetSignalsInChild(const SessionOptions& options) {
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTTOU, SIGTTIN, SIGPIPE}) {
    (void)std::signal(signal_number, SIG_DFL);
  }
  if (options.hangup_ignored) (void)std::signal(SIGHUP, SIG_IGN);
  for (const int signal_number : options.ignored_at_start)
    (void)std::signal(signal_number, SIG_IGN);
  sigset_t mask;
  sigemptyset(&mask);
  for (const int signal_number : options.blocked_at_start) sigaddset(&mask, signal_number);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
}

// In the child, after its standard streams are connected and before its
// exec: no core files (the signals that end it by default must not leave
// them about), and the descriptor limit and the user that the options ask
// for. False when that could not be done.
bool SetLimitsInChild(const SessionOptions& options) {
  const struct rlimit no_core = {.rlim_cur = 0, .rlim_max = 0};
  (void)setrlimit(RLIMIT_CORE, &no_core);
  if (options.open_files_limit > 0) {
    const auto limit = static_cast<rlim_t>(options.open_files_limit);
    const struct rlimit files = {.rlim_cur = limit, .rlim_max = limit};
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) return false;
  }
  constexpr uid_t kNobody = 65534;
  return !options.as_nobody ||
         (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

// The program's whole command line, under the build's emulator where it has one.
std::vector<std::string> CommandLine(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  return CommandUnder(SuiteBuild().runner, program, arguments);
}

// The pointers execve takes, into `words`.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The system call `pid` is in, from /proc: its number and first argument;
// false while it runs in user space or once it is gone.
bool CurrentSystemCall(pid_t pid, long& number, unsigned long& first_argument) {
  const std::string call = ReadProcessFile(pid, "syscall");
  std::istringstream fields(call);
  std::string argument;
  if (!(fields >> number >> argument)) return false;
  first_argument = std::stoul(argument, nullptr, 16);
  return true;
}

bool IsPoll(long number) {
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// The descriptor of the first pollfd at `address` in `pid`'s memory; -1 when
// it cannot be read.
int FirstPolled(pid_t pid, unsigned long address) {
  const int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (memory < 0) return -1;
  struct pollfd first {};
  const ssize_t got = pread(memory, &first, sizeof first, static_cast<off_t>(address));
  close(memory);
  return got == static_cast<ssize_t>(sizeof first) ? first.fd : -1;
}

// Reads what the terminal's master side holds now into `received`.
void DrainInto(int master, std::string& received) {
  if (master < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      received.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // EAGAIN: nothing more now
    }
  }
}

// The modes in the text of ModesOf.
std::string ModesText(const struct termios& modes) {
  std::string text;
  char part[16];
  for (const tcflag_t flags : {modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag}) {
    (void)std::snprintf(part, sizeof part, "%x:", flags);
    text += part;
  }
  for (const cc_t character : modes.c_cc) {
    (void)std::snprintf(part, sizeof part, "%x:", character);
    text += part;
  }
  (void)std::snprintf(part, sizeof part, "%x:%x", cfgetispeed(&modes), cfgetospeed(&modes));
  return text + part;
}

}  // namespace

bool WaitUntilBlockedInWrite(pid_t pid, int fd, steady_clock::time_point deadline) {
  char state = '?';
  const auto in_write_or_gone = [&] {
    state = ProcessState(pid);
    if (state == 'Z' || state == '?') return true;
    long number = -1;
    unsigned long first_argument = 0;
    return state == 'S' && CurrentSystemCall(pid, number, first_argument) &&
           ((number == SYS_write && first_argument == static_cast<unsigned long>(fd)) ||
            (IsPoll(number) && FirstPolled(pid, first_argument) == fd));
  };
  return WaitUntil(in_write_or_gone, deadline, std::chrono::microseconds(200)) && state == 'S';
}

std::string ModesOf(int fd) {
  struct termios modes {};
  return fd >= 0 && tcgetattr(fd, &modes) == 0 ? ModesText(modes) : "";
}

bool SignalKeysOn(int fd) {
  struct termios modes {};
  return fd >= 0 && tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ISIG) != 0;
}

TerminalSession::TerminalSession(const SessionOptions& options) : options_(options) {
  OpenTerminal(options, master_, slave_);
}

TerminalSession::~TerminalSession() {
  if (child_ > 0 && !ended_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, __WALL);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

bool TerminalSession::Start(const std::string& program, const std::vector<std::string>& arguments) {
  if (slave_ < 0) return false;
  std::vector<std::string> environment = options_.environment;
  std::vector<char*> envp = Pointers(environment);
  std::vector<std::string> words = CommandLine(program, arguments);
  std::vector<char*> argv = Pointers(words);
  if (options_.non_blocking) fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
  const int full = open("/dev/full", O_RDWR | O_CLOEXEC);

  child_ = fork();
  if (child_ < 0) return false;
  if (child_ == 0) {
    // A session of its own on the terminal, signals as a fresh login has them.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    SetSignalsInChild(options_);
    ConnectInChild(STDIN_FILENO, SourceOf(options_.input, slave_, full));
    ConnectInChild(STDOUT_FILENO, SourceOf(options_.output, slave_, full));
    ConnectInChild(STDERR_FILENO, SourceOf(options_.error, slave_, full));
    if (!options_.hidden_folders.empty() && !HideFolders(options_.hidden_folders)) _exit(126);
    if (!SetLimitsInChild(options_)) _exit(126);
    if (options_.traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(full);
  deadline_ = steady_clock::now() + options_.deadline;
  if (!options_.traced) return true;
  int status = 0;
  if (!WaitForStop(status) || !WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP) return false;
  traced_ = true;
  ptrace(PTRACE_SETOPTIONS, child_, nullptr, AsPointer(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  return true;
}

bool TerminalSession::RunToFirstOutput() {
  if (!traced_) return false;
  bool waited = true;  // false: the deadline passed first
  int status = 0;
  const auto wait_for_change = [&](int& change) {
    waited = WaitForStop(change);
    return waited;
  };
  if (RunToStandardOutputWrite(child_, status, wait_for_change)) return true;
  if (waited) {  // it ended
    ended_status_ = status;
    ended_ = true;
    traced_ = false;
  }
  return false;
}

void TerminalSession::Release() {
  if (traced_) ptrace(PTRACE_DETACH, child_, nullptr, nullptr);
  traced_ = false;
}

bool TerminalSession::WaitUntilAsleep() {
  if (ended_) return false;
  char state = '?';
  const auto asleep_or_gone = [&] {
    state = ProcessState(child_);
    if (state == 'S' || state == 'Z' || state == '?') return true;
    Drain();
    return false;
  };
  return WaitUntil(asleep_or_gone, deadline_) && state == 'S';
}

bool TerminalSession::WaitUntilBlockedInWrite(int fd) {
  return !traced_ && !ended_ && testing_support::WaitUntilBlockedInWrite(child_, fd, deadline_);
}

void TerminalSession::StopOutput() { tcflow(slave_, TCOOFF); }

void TerminalSession::ResumeOutput() { tcflow(slave_, TCOON); }

bool TerminalSession::NonBlocking() const {
  return slave_ >= 0 && (fcntl(slave_, F_GETFL) & O_NONBLOCK) != 0;
}

std::string TerminalSession::QueuedInput() {
  std::string queued;
  struct pollfd readable = {.fd = slave_, .events = POLLIN, .revents = 0};
  char buffer[256];
  while (slave_ >= 0 && poll(&readable, 1, 0) == 1 && (readable.revents & POLLIN) != 0) {
    const ssize_t got = read(slave_, buffer, sizeof buffer);
    if (got <= 0) break;
    queued.append(buffer, static_cast<std::size_t>(got));
  }
  return queued;
}

std::string TerminalSession::Modes() const { return master_ < 0 ? "" : ModesOf(slave_); }

void TerminalSession::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void TerminalSession::Signal(int signal_number) {
  if (child_ > 0 && !ended_) kill(child_, signal_number);
}

std::vector<std::string> TerminalSession::MappedFiles() const {
  std::vector<std::string> files;
  if (child_ <= 0 || ended_) return files;
  std::ifstream maps("/proc/" + std::to_string(child_) + "/maps");
  // address, permissions, offset, device, inode, then the file's path if any
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 5; ++i) fields >> field;
    std::string path;
    if (fields >> path && path.front() == '/') files.push_back(path);
  }
  return files;
}

bool TerminalSession::SignalKeysOn() const { return testing_support::SignalKeysOn(slave_); }

// The terminal takes typed bytes in later, on a kernel thread. The line end
// shows in its input queue only once every byte before it has been taken in
// and any signal key among them acted on.
void TerminalSession::TypeLine(const std::string& keys) {
  if (master_ < 0) return;
  const std::string line = keys + "\n";
  // Without the whole line in, there is no line end to wait for.
  if (write(master_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return;
  (void)WaitUntil(
      [this] {
        int queued = 0;
        return ioctl(slave_, TIOCINQ, &queued) == 0 && queued != 0;
      },
      deadline_);
}

Outcome TerminalSession::Finish() {
  Outcome outcome;
  int status = ended_status_;
  if (!ended_) {
    Release();
    if (!WaitForStop(status)) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, __WALL);
      ended_ = true;
      outcome.hung = true;
      outcome.received = received_;
      return outcome;
    }
  }
  ended_ = true;
  Drain();
  static_cast<ProcessEnd&>(outcome) = EndOf(status);
  outcome.received = received_;
  return outcome;
}

// Waits for the child's next change of state while reading what it sends, so
// that a full terminal never holds it up.
bool TerminalSession::WaitForStop(int& status) {
  pid_t changed = 0;
  const auto changed_or_failed = [&] {
    changed = waitpid(child_, &status, WNOHANG | __WALL);
    if (changed == child_ || (changed < 0 && errno != EINTR)) return true;
    Drain();
    return false;
  };
  return WaitUntil(changed_or_failed, deadline_) && changed == child_;
}

void TerminalSession::Drain() { DrainInto(master_, received_); }

JobSession::JobSession(const SessionOptions& options) : options_(options) {
  OpenTerminal(options, master_, slave_);
}

JobSession::~JobSession() {
  if (job_ > 0 && !ended_) kill(job_, SIGKILL);
  if (shell_ > 0) {
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
  }
  for (const int fd : {master_, slave_, changes_}) {
    if (fd >= 0) close(fd);
  }
}

bool JobSession::Start(const std::string& program, const std::vector<std::string>& arguments) {
  int reports[2];
  if (slave_ < 0 || pipe2(reports, O_CLOEXEC) != 0) return false;
  std::vector<std::string> environment = options_.environment;
  std::vector<char*> envp = Pointers(environment);
  std::vector<std::string> words = CommandLine(program, arguments);
  std::vector<char*> argv = Pointers(words);

  // The shell: only async-signal-safe calls from here, as after any fork.
  shell_ = fork();
  if (shell_ < 0) return false;
  if (shell_ == 0) {
    close(reports[0]);
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // As an interactive shell has them: it hands the terminal on unstopped.
    (void)std::signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      // Both sides set the group and the foreground, whichever comes first.
      setpgid(0, 0);
      if (!options_.in_background) tcsetpgrp(slave_, getpid());
      SetSignalsInChild(options_);
      for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ConnectInChild(fd, slave_);
      if (!SetLimitsInChild(options_)) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    if (job < 0) _exit(126);
    setpgid(job, job);
    if (!options_.in_background) tcsetpgrp(slave_, job);
    int report = job;
    for (;;) {
      if (write(reports[1], &report, sizeof report) != sizeof report) _exit(125);
      if (report != job && !WIFSTOPPED(report) && !WIFCONTINUED(report)) _exit(0);
      while (waitpid(job, &report, WUNTRACED | WCONTINUED) < 0) {
        if (errno != EINTR) _exit(124);
      }
    }
  }
  close(reports[1]);
  changes_ = reports[0];
  fcntl(changes_, F_SETFL, fcntl(changes_, F_GETFL) | O_NONBLOCK);
  deadline_ = steady_clock::now() + options_.deadline;
  int job = -1;
  if (!NextChange(job)) return false;
  job_ = job;
  return true;
}

// Reports that came before the deadline still count after it.
bool JobSession::NextChange(int& status) {
  bool changed = false;
  const auto changed_or_failed = [&] {
    if (ended_) return true;
    const ssize_t got = read(changes_, &status, sizeof status);
    if (got == sizeof status) {
      if (job_ > 0 && !WIFSTOPPED(status) && !WIFCONTINUED(status)) {
        ended_ = true;
        ended_status_ = status;
      }
      changed = true;
      return true;
    }
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return true;
    Drain();
    struct pollfd ready[2] = {{.fd = changes_, .events = POLLIN, .revents = 0},
                              {.fd = master_, .events = POLLIN, .revents = 0}};
    (void)poll(ready, 2, 10);
    return false;
  };
  // The poll is the pause.
  return WaitUntil(changed_or_failed, deadline_, std::chrono::microseconds(0)) && changed;
}

bool JobSession::WaitUntilBlockedInWrite(int fd) {
  return job_ > 0 && !ended_ && testing_support::WaitUntilBlockedInWrite(job_, fd, deadline_);
}

void JobSession::StopOutput() { tcflow(slave_, TCOOFF); }

void JobSession::ResumeOutput() { tcflow(slave_, TCOON); }

std::string JobSession::Modes() const { return ModesOf(slave_); }

void JobSession::TurnOffLocalModes(tcflag_t local_modes) {
  struct termios modes {};
  if (tcgetattr(slave_, &modes) != 0) return;
  modes.c_lflag &= ~local_modes;
  (void)tcsetattr(slave_, TCSANOW, &modes);
}

bool JobSession::SignalKeysOn() const { return testing_support::SignalKeysOn(slave_); }

bool JobSession::Stopped() const { return job_ > 0 && !ended_ && ProcessState(job_) == 'T'; }

void JobSession::Signal(int signal_number) {
  if (job_ > 0 && !ended_) kill(job_, signal_number);
}

Outcome JobSession::Finish() {
  Outcome outcome;
  for (int status = 0; !ended_ && NextChange(status);) {
  }
  if (!ended_ && job_ > 0) {
    outcome.hung = true;
    kill(job_, SIGKILL);
    int status = 0;
    while (!ended_ && NextChange(status)) {
    }
    Drain();
    outcome.received = received_;
    return outcome;
  }
  Drain();
  static_cast<ProcessEnd&>(outcome) = EndOf(ended_status_);
  outcome.received = received_;
  return outcome;
}

void JobSession::Drain() { DrainInto(master_, received_); }

TerminalRun RunOnTerminal(const std::string& program, const SessionOptions& options) {
  TerminalSession session(options);
  TerminalRun run;
  run.modes_before = session.Modes();
  EXPECT_TRUE(session.Start(program));
  run.outcome = session.Finish();
  run.modes_after = session.Modes();
  return run;
}

}  // namespace testing_support
