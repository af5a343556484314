// calc-report's screen where something gets in its way: a stop and a continue
// of the job in the middle of any of its writes while the shell writes to the
// terminal, and a terminal whose erase does not keep the current colours.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/pane_terminal_test.h"
#include "tests/support/child_process.h"
#include "tests/support/expected_report.h"
#include "tests/support/files.h"
#include "tests/support/shell.h"
#include "tests/support/terminal_model.h"
#include "tests/support/terminal_session.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wait.h"

namespace e2e {
namespace {

using expected::kLine1;
using expected::kLine2;
using testing_support::kDeadline;
using testing_support::ProcessState;
using testing_support::ReadFile;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;
using testing_support::WaitForFile;
using testing_support::WaitUntil;

// Whether a signal is still pending for the process or its thread group.
bool SignalPending(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
        line.find_first_not_of('0', line.find_first_not_of(" \t", 7)) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The run's three writes: the erase, then each line's update.
enum Write { kErase = 1, kFirstLine = 2, kSecondLine = 3 };

struct StopCase {
  const char* name;
  Write write;
  int first_bytes;    // of the write, already on the screen when it stops
  int signal_number;  // sent to the job while it sleeps in the write; 0 none
  bool non_blocking = false;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopInAWriteTest : public PaneTerminalTest, public testing::WithParamInterface<StopCase> {};

// The job, held in one of its writes with the terminal's output stopped, is
// stopped (or only continued), the shell writes seven lines and takes the
// job back into the foreground: whatever stood where, the report's lines end
// on the window's top rows and the cursor below them. Short names keep the
// shell's own notices narrower than the lines.
TEST_P(StopInAWriteTest, LeavesBothLinesOnTheTopRowsAndTheCursorBelow) {
  const StopCase& c = GetParam();
  const bool stops = c.signal_number != SIGCONT && c.signal_number != 0;
  const std::string script = "set -m\nln -s " + ShellQuoted(CALC_REPORT_PATH) + " c && ln -s " +
                             ShellQuoted(CALC_HOLD_IN_WRITE_PATH) + " h && seq 1 40\n./h " +
                             std::to_string(c.write) + " " + std::to_string(c.first_bytes) +
                             (c.non_blocking ? " nonblocking" : "") +
                             " ./c; s=$?\nuntil [ -e resume ]; do sleep 0.01; done\n"
                             "for i in 1 2 3 4 5 6 7; do echo \"the shell's line $i\"; done\n"
                             "if [ $s -ge 128 ]; then fg %1; s=$?; fi\n"
                             "echo $s > status.part && mv status.part status\n";
  TmuxPane pane(80, 25, script);
  terminal_ = open(pane.Tty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal_, 0) << pane.Tty();

  ASSERT_TRUE(WaitForFile(pane.directory() / "pid", kDeadline)) << "the program was not held";
  const pid_t pid = std::stoi(ReadFile(pane.directory() / "pid"));
  ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'S'; }))
      << "the program does not wait in its write";
  if (stops) {
    ASSERT_EQ(kill(-getpgid(pid), c.signal_number), 0);
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; })) << "the job did not stop";
  } else if (c.signal_number != 0) {
    // Taken before the terminal goes on: else poll may come back for the
    // terminal, not for the signal.
    ASSERT_EQ(kill(pid, c.signal_number), 0);
    ASSERT_TRUE(WaitUntil([&] { return !SignalPending(pid); })) << "the signal was not taken";
  }
  tcflow(terminal_, TCOON);
  std::ofstream(pane.directory() / "resume").close();

  ASSERT_EQ(pane.WaitForExit(kDeadline), 0);
  const std::vector<std::string> rows = pane.Capture();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], kLine1);
  EXPECT_EQ(rows[1], kLine2);
  // A job that did not stop was done before the shell's lines came below it.
  EXPECT_EQ(pane.Cursor(), std::make_pair(0, stops ? 2 : 9));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopInAWriteTest,
    testing::Values(StopCase{"TstpInTheErase", kErase, 0, SIGTSTP},
                    StopCase{"TstpInTheEraseAfterItsFirstBytes", kErase, 3, SIGTSTP},
                    StopCase{"TstpInTheFirstLine", kFirstLine, 0, SIGTSTP},
                    StopCase{"TstpInTheFirstLineAfterItsFirstBytes", kFirstLine, 10, SIGTSTP},
                    StopCase{"TstpInTheSecondLine", kSecondLine, 0, SIGTSTP},
                    StopCase{"TstpInTheSecondLineAfterItsFirstBytes", kSecondLine, 10, SIGTSTP},
                    StopCase{"StopInTheErase", kErase, 0, SIGSTOP},
                    StopCase{"StopInTheEraseAfterItsFirstBytes", kErase, 3, SIGSTOP},
                    StopCase{"StopInTheFirstLine", kFirstLine, 0, SIGSTOP},
                    StopCase{"StopInTheFirstLineAfterItsFirstBytes", kFirstLine, 10, SIGSTOP},
                    StopCase{"StopInTheSecondLine", kSecondLine, 0, SIGSTOP},
                    StopCase{"StopInTheSecondLineAfterItsFirstBytes", kSecondLine, 10, SIGSTOP},
                    // The rest of a write that the terminal took in part, and no signal.
                    StopCase{"NoSignalAfterTheFirstLinesFirstBytes", kFirstLine, 10, 0},
                    // The terminal's description found non-blocking, as a program run
                    // before can leave it: the program waits in poll all the same.
                    StopCase{"StopWhileItPollsInTheFirstLine", kFirstLine, 10, SIGSTOP, true},
                    StopCase{"ContinueWhileItPollsInTheFirstLine", kFirstLine, 0, SIGCONT, true},
                    StopCase{"ContinueWhileItPollsInTheSecondLine", kSecondLine, 10, SIGCONT,
                             true}),
    [](const testing::TestParamInfo<StopCase>& test) { return std::string(test.param.name); });

// A write that fails (here: made to fail with EBADF) leaves the terminal's
// cursor unknown: the first line is lost, the second goes to its own row all
// the same, and the cursor below it.
TEST(FailedWriteTest, LeavesTheNextLineInItsRow) {
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("TMUX");
  TmuxPane pane(80, 25,
                "seq 1 40; " + ShellQuoted(CALC_HOLD_IN_WRITE_PATH) + " 2 fail " +
                    ShellQuoted(CALC_REPORT_PATH) + "\n" + TmuxPane::kRecordStatus);
  ASSERT_EQ(pane.WaitForExit(kDeadline), 0);
  const std::vector<std::string> rows = pane.Capture();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], kLine2);
  EXPECT_EQ(pane.Cursor(), std::make_pair(0, 2));
}

struct EraseCase {
  const char* name;
  const char* term;
  bool colour_erase;  // as terminfo's bce has it for the type
  int columns;
  int rows;
};

void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.name; }

class ColourEraseTest : public testing::TestWithParam<EraseCase> {};

// Yellow on blue set before the run: on a terminal of the type every cell
// ends blue, the lines on the top rows and the cursor below; with the fewest
// bytes: the erase where it keeps the colours, home, a blank in every cell and
// home again where it does not.
TEST_P(ColourEraseTest, LeavesEveryCellInTheStartUpColours) {
  const EraseCase& c = GetParam();
  testing_support::SessionOptions options;
  options.columns = c.columns;
  options.rows = c.rows;
  options.environment = {std::string("TERM=") + c.term, "LC_ALL=C.UTF-8"};
  const testing_support::TerminalRun run =
      testing_support::RunOnTerminal(CALC_REPORT_PATH, options);
  ASSERT_FALSE(run.outcome.hung);
  ASSERT_EQ(run.outcome.exit_status, 0);

  testing_support::TerminalModel terminal(c.columns, c.rows, c.colour_erase);
  terminal.Feed("\x1B[33;44m");
  terminal.Feed(run.outcome.received);
  for (std::size_t row = 0; row < terminal.cells().size(); ++row) {
    for (std::size_t column = 0; column < terminal.cells()[row].size(); ++column) {
      ASSERT_EQ(terminal.cells()[row][column].background, "44") << "cell " << column << "," << row;
    }
  }
  EXPECT_EQ(terminal.Row(0), kLine1);
  EXPECT_EQ(terminal.Row(1), kLine2);
  EXPECT_EQ(terminal.cursor_row(), 2);
  EXPECT_EQ(terminal.cursor_column(), 0);

  // Each line with its CR LF, which the terminal's ONLCR sends as CR CR LF.
  const std::size_t lines = 2 * (kLine1.size() + 3);
  const std::size_t erase = c.colour_erase ? 7 : 6 + static_cast<std::size_t>(c.columns * c.rows);
  EXPECT_EQ(run.outcome.received.size(), erase + lines);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, ColourEraseTest,
    testing::Values(EraseCase{"Xterm", "xterm-256color", true, 80, 25},
                    EraseCase{"Screen", "screen", false, 80, 25},
                    EraseCase{"ScreenWide", "screen", false, 200, 60},
                    EraseCase{"Screen256", "screen-256color", false, 80, 25},
                    EraseCase{"ScreenInXterm", "screen.xterm-256color", false, 80, 25},
                    EraseCase{"ScreenWithColourErase", "screen-bce", true, 80, 25},
                    EraseCase{"Screen256WithColourErase", "screen-256color-bce", true, 80, 25},
                    EraseCase{"Tmux", "tmux-256color", true, 80, 25}),
    [](const testing::TestParamInfo<EraseCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace e2e
