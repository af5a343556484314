#pragma once
// A program run on a pseudo-terminal of its own (under the build's emulator
// where it has one): the program on the slave side as the session leader with
// the terminal as its controlling terminal, the test on the master side,
// reading everything it sends. The program is held under ptrace from its
// exec, so a test can stop it just before its first write to standard output
// and act on it there: hang the terminal up, send a signal, type a key. Every
// wait is bounded; a program still running at the deadline is killed and
// counts as hung.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wait.h"

namespace testing_support {

// What one of the program's standard streams leads to: the terminal, nothing,
// or /dev/full (every write fails).
enum class Stream { kTerminal, kClosed, kFull };

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  std::vector<std::string> environment;  // the program's whole environment
  Stream input = Stream::kTerminal;
  Stream output = Stream::kTerminal;
  Stream error = Stream::kTerminal;
  bool hangup_ignored = false;  // SIGHUP ignored from before the exec, as under nohup
  // Each of these folders shows empty to the program: it runs in a mount
  // namespace of its own with an empty file system over each.
  std::vector<std::string> hidden_folders{};
  // Held under ptrace from its exec (below). Without, the program just runs:
  // for a test that itself runs under qemu-user, which has no ptrace.
  bool traced = true;
  // The terminal's file description non-blocking, as a program run before
  // in the same terminal can leave it.
  bool non_blocking = false;
  // Signals ignored, and signals blocked, from before the exec, as a parent
  // can leave them.
  std::vector<int> ignored_at_start{};
  std::vector<int> blocked_at_start{};
  // Local modes (c_lflag) set on the terminal before the start, as `stty
  // echonl` sets ECHONL.
  tcflag_t local_modes_on = 0;
  // At most this many open descriptors (RLIMIT_NOFILE), as a parent can
  // leave the limit; 0: as it is. 3 leaves the program none of its own.
  int open_files_limit = 0;
  // The program runs as user and group nobody (the suite must run as root):
  // the terminal, root's, is then one that it cannot open again.
  bool as_nobody = false;
  // A JobSession's job starts in the background: the shell keeps the
  // terminal's foreground.
  bool in_background = false;
  // The longest a session waits for the program.
  std::chrono::seconds deadline = kDeadline;
};

struct Outcome : ProcessEnd {
  bool hung = false;     // still running at the deadline, then killed
  std::string received;  // every byte the terminal received from the program
};

// Waits (bounded) until `pid` sleeps waiting to write to `fd`, as for a
// terminal that holds its output up: in a write(2) to it, or in a poll(2)
// whose first descriptor it is; false when it ended or did not in time.
bool WaitUntilBlockedInWrite(pid_t pid, int fd, std::chrono::steady_clock::time_point deadline);

// The modes of the terminal of `fd` in the spirit of `stty -g`: the flags,
// the control characters and the speeds, in hexadecimal; "" where `fd` is no
// terminal (closed, or hung up).
std::string ModesOf(int fd);

// Whether the terminal of `fd` turns its signal keys (Ctrl+C, Ctrl+\, Ctrl+Z)
// into signals; false where `fd` is no terminal.
bool SignalKeysOn(int fd);

class TerminalSession {
 public:
  explicit TerminalSession(const SessionOptions& options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Starts `program` held at its exec; false when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments = {});
  // Lets the program run up to its first write(2) to standard output and holds
  // it there, before the write; false when it ended or hung first.
  bool RunToFirstOutput();
  // Lets the program go on untraced from where it is held.
  void Release();
  // Waits (bounded) until the released program sleeps, as in a write that
  // the terminal holds up; false when it ended or did not sleep in time.
  bool WaitUntilAsleep();
  // The same, for an untraced program waiting to write to `fd` in particular.
  bool WaitUntilBlockedInWrite(int fd);
  // The terminal stops taking the program's output (Ctrl+S), then takes it
  // again (Ctrl+Q).
  void StopOutput();
  void ResumeOutput();
  // Whether the terminal's file description is non-blocking.
  bool NonBlocking() const;
  // What is still queued in the terminal's input for whatever reads it next.
  std::string QueuedInput();
  // The terminal's modes now; "" once it has been hung up.
  std::string Modes() const;
  // Whether the terminal turns its signal keys (Ctrl+C, Ctrl+\, Ctrl+Z) into signals.
  bool SignalKeysOn() const;
  // Bytes as if typed on the terminal's keyboard; returns once the terminal has
  // taken them in, as a line.
  void TypeLine(const std::string& keys);
  // Closes the master side: the program's terminal is hung up.
  void HangUp();
  void Signal(int signal_number);
  // The files the program has mapped into its memory now.
  std::vector<std::string> MappedFiles() const;
  // Lets the program go on untraced and waits for its end.
  Outcome Finish();

 private:
  bool WaitForStop(int& status);
  void Drain();

  SessionOptions options_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  bool traced_ = false;
  bool ended_ = false;  // reaped, with its status in ended_status_
  int ended_status_ = 0;
  std::string received_;
  std::chrono::steady_clock::time_point deadline_;
};

// A program as a shell with job control runs a job, on a pseudo-terminal of
// its own: a session leader that stands in for the shell starts it untraced
// in a process group of its own, gives that group the terminal's foreground,
// and tells the test each change of the job's state as the shell's wait sees
// it. It leaves the terminal to the job when the job stops: the job is
// stopped and continued from outside, as by a script or a process supervisor.
class JobSession {
 public:
  explicit JobSession(const SessionOptions& options);
  ~JobSession();
  JobSession(const JobSession&) = delete;
  JobSession& operator=(const JobSession&) = delete;

  // Starts `program` as the job; false when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments = {});
  pid_t Job() const { return job_; }
  // Waits (bounded) until the job sleeps waiting to write to `fd`.
  bool WaitUntilBlockedInWrite(int fd);
  void StopOutput();
  void ResumeOutput();
  std::string Modes() const;
  // Turns local modes (c_lflag) off, as `stty -tostop` does.
  void TurnOffLocalModes(tcflag_t local_modes);
  bool SignalKeysOn() const;
  void Signal(int signal_number);
  // Waits (bounded) for the job's next change of state: its wait status as
  // the shell got it (WIFSTOPPED, WIFCONTINUED, or its end); false at the
  // deadline or once it has ended.
  bool NextChange(int& status);
  // Whether the shell has seen the job end; whether it is stopped now.
  bool Ended() const { return ended_; }
  bool Stopped() const;
  // Waits for the job's end, reading what it sends; a job that has not ended
  // by the deadline is killed and counts as hung.
  Outcome Finish();

 private:
  void Drain();

  SessionOptions options_;
  int master_ = -1;
  int slave_ = -1;
  int changes_ = -1;  // the shell's reports: the job's pid, then wait statuses
  pid_t shell_ = -1;
  pid_t job_ = -1;
  bool ended_ = false;
  int ended_status_ = 0;
  std::string received_;
  std::chrono::steady_clock::time_point deadline_;
};

// A whole run on a fresh terminal, with no stop on the way, and the
// terminal's modes before and after it.
struct TerminalRun {
  Outcome outcome;
  std::string modes_before;
  std::string modes_after;
};
TerminalRun RunOnTerminal(const std::string& program, const SessionOptions& options);

}  // namespace testing_support
