#include "tests/support/terminal_session.h"

#include <fcntl.h>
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
#include "tests/support/wait.h"

namespace testing_support {
namespace {

// ptrace takes its numbers (options, signals, sizes) in pointer arguments.
void* AsPointer(std::uintptr_t value) {
  return reinterpret_cast<void*>(value);  // NOLINT(performance-no-int-to-ptr)
}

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

}  // namespace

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

TerminalSession::TerminalSession(const SessionOptions& options) : options_(options) {
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) == 0) {
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
  }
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
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // Under the build's emulator where it has one.
  std::vector<std::string> words = CommandUnder(SuiteBuild().runner, program, arguments);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (options_.non_blocking) fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
  const int full = open("/dev/full", O_RDWR | O_CLOEXEC);

  child_ = fork();
  if (child_ < 0) return false;
  if (child_ == 0) {
    // A session of its own on the terminal, signals as a fresh login has them.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTTOU, SIGTTIN, SIGPIPE}) {
      (void)std::signal(signal_number, SIG_DFL);
    }
    if (options_.hangup_ignored) (void)std::signal(SIGHUP, SIG_IGN);
    // The signals that end it by default must not leave core files about.
    const struct rlimit no_core = {.rlim_cur = 0, .rlim_max = 0};
    setrlimit(RLIMIT_CORE, &no_core);
    ConnectInChild(STDIN_FILENO, SourceOf(options_.input, slave_, full));
    ConnectInChild(STDOUT_FILENO, SourceOf(options_.output, slave_, full));
    ConnectInChild(STDERR_FILENO, SourceOf(options_.error, slave_, full));
    if (!options_.hidden_folders.empty() && !HideFolders(options_.hidden_folders)) _exit(126);
    if (options_.traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(full);
  deadline_ = WaitClock::now() + kDeadline;
  if (!options_.traced) return true;
  int status = 0;
  if (!WaitForStop(status) || !WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP) return false;
  traced_ = true;
  ptrace(PTRACE_SETOPTIONS, child_, nullptr, AsPointer(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  return true;
}

bool TerminalSession::RunToFirstOutput() {
  if (!traced_) return false;
  int pending_signal = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, child_, nullptr, AsPointer(static_cast<std::uintptr_t>(pending_signal)));
    int status = 0;
    if (!WaitForStop(status)) return false;
    if (!WIFSTOPPED(status)) {
      ended_status_ = status;
      ended_ = true;
      traced_ = false;
      return false;
    }
    pending_signal = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pending_signal = WSTOPSIG(status);  // a signal on its way: pass it on
      continue;
    }
    struct __ptrace_syscall_info call {};
    ptrace(PTRACE_GET_SYSCALL_INFO, child_, AsPointer(sizeof call), &call);
    if (call.op == PTRACE_SYSCALL_INFO_ENTRY && call.entry.nr == SYS_write &&
        call.entry.args[0] == STDOUT_FILENO) {
      return true;
    }
  }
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

std::string TerminalSession::Modes() const {
  struct termios modes {};
  if (slave_ < 0 || master_ < 0 || tcgetattr(slave_, &modes) != 0) return "";
  return ModesText(modes);
}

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

bool TerminalSession::SignalKeysOn() const {
  struct termios modes {};
  return tcgetattr(slave_, &modes) == 0 && (modes.c_lflag & ISIG) != 0;
}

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

void TerminalSession::Drain() {
  if (master_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      received_.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // EAGAIN: nothing more now
    }
  }
}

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
