// calc-report as a job of a shell with job control, in a tmux pane: stopped
// from outside (kill -TSTP) while its first write waits for a terminal that
// has stopped taking output, then continued in the background or the
// foreground. The test holds the pane's terminal open beside the shell to
// stop and resume its output and to read its modes at each step.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/e2e/pane_terminal_test.h"
#include "tests/support/child_process.h"
#include "tests/support/expected_report.h"
#include "tests/support/files.h"
#include "tests/support/shell.h"
#include "tests/support/terminal_session.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wait.h"

namespace e2e {
namespace {

using std::chrono::seconds;
using testing_support::ChildResult;
using testing_support::kDeadline;
using testing_support::ProcessState;
using testing_support::ReadFile;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;
using testing_support::WaitForFile;
using testing_support::WaitUntil;

struct ContinueCase {
  const char* name;
  const char* continue_command;  // bash; leaves the job's status in $?
  bool signal_keys_off_after;    // once the job is going again
};

void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

class JobControlTest : public PaneTerminalTest, public testing::WithParamInterface<ContinueCase> {};

TEST_P(JobControlTest, StoppedInItsFirstWriteHasTheModesAsFoundAndFinishesWhenContinued) {
  const ContinueCase& c = GetParam();
  // Standard error stays the terminal: bash runs job control from there. The
  // job records its pid and becomes the program.
  const std::string script =
      "set -m\nuntil [ -e go ]; do sleep 0.01; done\nstty -g > modes-before\n"
      "sh -c 'echo $$ > pid.part && mv pid.part pid && exec \"$0\"' " +
      ShellQuoted(CALC_REPORT_PATH) + "\nuntil [ -e resume ]; do sleep 0.01; done\n" +
      c.continue_command +
      "\necho $? > status.part; stty -g > modes-after; mv status.part status\n";
  TmuxPane pane(80, 25, script);
  terminal_ = open(pane.Tty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal_, 0) << pane.Tty();
  const std::string modes_found = Modes();
  tcflow(terminal_, TCOOFF);
  std::ofstream(pane.directory() / "go").close();

  ASSERT_TRUE(WaitForFile(pane.directory() / "pid", kDeadline));
  const pid_t pid = std::stoi(ReadFile(pane.directory() / "pid"));
  ASSERT_TRUE(WaitUntil([&] { return SignalKeysOff() && ProcessState(pid) == 'S'; }))
      << "the program did not start up and wait in its first write";

  kill(pid, SIGTSTP);
  ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; })) << "the program did not stop";
  EXPECT_EQ(Modes(), modes_found) << "the modes while the program is stopped";

  // Continued, the program waits in its write again: with the modes changed
  // again in the foreground only.
  std::ofstream(pane.directory() / "resume").close();
  ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'S'; })) << "the program did not go on";
  if (c.signal_keys_off_after) {
    EXPECT_TRUE(WaitUntil([&] { return SignalKeysOff(); })) << "ISIG is still on";
  } else {
    EXPECT_EQ(Modes(), modes_found) << "a background job changed the modes";
  }
  tcflow(terminal_, TCOON);

  ASSERT_EQ(pane.WaitForExit(kDeadline), 0);
  EXPECT_EQ(ReadFile(pane.directory() / "modes-after"),
            ReadFile(pane.directory() / "modes-before"));
  EXPECT_EQ(Modes(), modes_found);
  const std::vector<std::string> rows = pane.Capture();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], expected::kLine1);
  EXPECT_EQ(rows[1], expected::kLine2);
}

INSTANTIATE_TEST_SUITE_P(
    Continues, JobControlTest,
    testing::Values(ContinueCase{"InTheBackground", "bg %1 > /dev/null && wait %1", false},
                    ContinueCase{"InTheForeground", "fg %1 > /dev/null", true}),
    [](const testing::TestParamInfo<ContinueCase>& test) { return std::string(test.param.name); });

// Under an interactive bash with job control: the program, stopped by SIGSTOP
// while it waits in its first write, cannot put the modes back; bash takes
// the terminal and sets its own for its prompt. Continued in the background
// (as bg does), the job ends there and must leave the prompt's modes alone:
// putting back the ones it found would give readline cooked modes, and what
// the user types would be echoed twice.
TEST_F(PaneTerminalTest, EndingInTheBackgroundAfterSigstopLeavesTheShellsModes) {
  TmuxPane pane(80, 25, "PS1='ready> ' HISTFILE=/dev/null exec bash --norc --noprofile -i");
  terminal_ = open(pane.Tty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal_, 0) << pane.Tty();
  const auto prompts = [&pane] {
    int count = 0;
    for (const std::string& row : pane.Capture()) count += row.starts_with("ready>") ? 1 : 0;
    return count;
  };
  ASSERT_TRUE(WaitUntil([&] { return prompts() == 1; })) << "no prompt";
  const std::string prompt_modes = Modes();

  // The job records its pid, waits for the word, and becomes the program.
  const ChildResult typed = pane.Tmux(
      {"send-keys", "-t", "pane",
       "sh -c 'echo $$ > pid.part && mv pid.part pid && until [ -e go ]; do sleep 0.01; done "
       "&& exec \"$0\"' " +
           ShellQuoted(CALC_REPORT_PATH),
       "Enter"});
  ASSERT_EQ(typed.exit_status, 0) << typed.error;
  ASSERT_TRUE(WaitForFile(pane.directory() / "pid", kDeadline));
  const pid_t pid = std::stoi(ReadFile(pane.directory() / "pid"));
  tcflow(terminal_, TCOOFF);
  std::ofstream(pane.directory() / "go").close();
  ASSERT_TRUE(testing_support::WaitUntilBlockedInWrite(
      pid, STDOUT_FILENO, std::chrono::steady_clock::now() + kDeadline))
      << "the program did not wait in its first write";
  EXPECT_TRUE(SignalKeysOff());

  kill(pid, SIGSTOP);
  ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; })) << "the program did not stop";
  tcflow(terminal_, TCOON);
  ASSERT_TRUE(WaitUntil([&] { return prompts() == 2; })) << "bash did not take the terminal back";
  EXPECT_EQ(Modes(), prompt_modes) << "bash's prompt over the stopped job";

  kill(pid, SIGCONT);
  ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == '?'; })) << "the job did not end";
  EXPECT_EQ(Modes(), prompt_modes) << "the job that ended in the background changed the modes";
}

// Without job control (a script that runs the program with &, its input the
// terminal) the program shares the script's process group, which owns the
// terminal: stopped by
// SIGSTOP and continued, it changes the modes again and puts them back at
// its end, as found.
TEST_F(PaneTerminalTest, ChildOfAScriptStoppedAndContinuedEndsWithTheModesAsFound) {
  const std::string script =
      "until [ -e go ]; do sleep 0.01; done\nstty -g > modes-before\n" +
      ShellQuoted(CALC_REPORT_PATH) +
      " < /dev/tty &\necho $! > pid.part && mv pid.part pid\nwait $!\necho $? > status.part; "
      "stty -g > modes-after; mv status.part status\n";
  TmuxPane pane(80, 25, script);
  terminal_ = open(pane.Tty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal_, 0) << pane.Tty();
  tcflow(terminal_, TCOOFF);
  std::ofstream(pane.directory() / "go").close();
  ASSERT_TRUE(WaitForFile(pane.directory() / "pid", kDeadline));
  const pid_t pid = std::stoi(ReadFile(pane.directory() / "pid"));
  const auto in_first_write = [pid] {
    return testing_support::WaitUntilBlockedInWrite(pid, STDOUT_FILENO,
                                                    std::chrono::steady_clock::now() + kDeadline);
  };
  ASSERT_TRUE(in_first_write()) << "the program did not wait in its first write";
  EXPECT_TRUE(SignalKeysOff());

  kill(pid, SIGSTOP);
  ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; })) << "the program did not stop";
  kill(pid, SIGCONT);
  ASSERT_TRUE(in_first_write()) << "the program did not go on";
  EXPECT_TRUE(SignalKeysOff()) << "the run's modes once continued";
  tcflow(terminal_, TCOON);

  ASSERT_EQ(pane.WaitForExit(kDeadline), 0);
  EXPECT_EQ(ReadFile(pane.directory() / "modes-after"),
            ReadFile(pane.directory() / "modes-before"));
}

}  // namespace
}  // namespace e2e
