// calc-report in real terminals: tmux panes of chosen sizes, read back after
// the run (the screen, the cursor, the colours, the scrollback, the exit
// status and the terminal's modes).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/expected_report.h"
#include "tests/support/files.h"
#include "tests/support/shell.h"
#include "tests/support/text.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wait.h"

namespace e2e {
namespace {

using expected::kLine1;
using expected::kLine2;
using testing_support::kDeadline;
using testing_support::ReadFile;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;
using testing_support::Utf8Characters;
using testing_support::WaitForFile;

struct PaneResult {
  std::vector<std::string> rows;
  int cursor_column = -1;
  int cursor_row = -1;
  int status = -1;
  std::string modes_before;
  std::string modes_after;
};

class TerminalTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // tmux reads and keeps UTF-8 only under a UTF-8 locale.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TMUX");
  }

  // Runs `command` (bash; $CALC names calc-report, $PROBE the exit probe) in a
  // fresh pane after `before`, with the terminal's modes read around it, and
  // reads the pane back once the command has ended. `after` runs once the pane
  // has been read, while the pane stays. Whatever `before` did to SIGHUP ends
  // with the command, so that killing the session ends the pane; and the wait
  // for the read-back gives up after the deadline (the directory may be gone).
  PaneResult RunInPane(int columns, int rows, const std::string& before, const std::string& command,
                       const std::string& after = "") {
    const std::string wait_tries = std::to_string(kDeadline.count() * 100);
    const std::string script =
        "CALC=" + ShellQuoted(CALC_REPORT_PATH) + " && PROBE=" + ShellQuoted(CALC_EXIT_PROBE_PATH) +
        " && " + before + "\nstty -g > modes-before\n" + command +
        "\necho $? > status.part; trap - HUP; stty -g > modes-after; mv status.part status\n" +
        "for ((tries = 0; tries < " + wait_tries +
        "; ++tries)); do [ -e read-back ] && break; sleep 0.01; done\n" + after;
    pane_ = std::make_unique<TmuxPane>(columns, rows, script);

    PaneResult result;
    // Rows to index even when the run fails: the failure is reported, not a crash.
    result.rows.resize(static_cast<std::size_t>(rows));
    result.status = pane_->WaitForExit(kDeadline);
    if (result.status < 0) return result;
    result.modes_before = ReadFile(File("modes-before"));
    result.modes_after = ReadFile(File("modes-after"));
    result.rows = pane_->Capture();
    result.rows.resize(static_cast<std::size_t>(rows));
    std::tie(result.cursor_column, result.cursor_row) = pane_->Cursor();
    std::ofstream(File("read-back")).close();
    return result;
  }

  std::filesystem::path File(const std::string& name) const { return pane_->directory() / name; }

  std::unique_ptr<TmuxPane> pane_;
};

void ExpectRows(const PaneResult& pane, const std::vector<std::string>& expected) {
  ASSERT_EQ(pane.rows.size(), expected.size());
  for (std::size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(pane.rows[row], expected[row]) << "row " << row;
  }
}

std::vector<std::string> WindowRows(std::size_t rows, std::vector<std::string> top) {
  top.resize(rows);
  return top;
}

struct WindowCase {
  const char* name;
  int columns;
  int rows;
  std::vector<std::string> top_rows;  // every row below is blank
  int cursor_row;                     // the cursor stands at column 1
  const char* environment = "";       // before the program's name
};

// Test listings show the case by its name.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowSizeTest : public TerminalTest, public testing::WithParamInterface<WindowCase> {};

// Earlier output fills the pane first: the run must clear every cell of it.
TEST_P(WindowSizeTest, ClearsTheScreenAndWritesBothLinesFromTheTopLeft) {
  const WindowCase& c = GetParam();
  const PaneResult pane =
      RunInPane(c.columns, c.rows, "seq 1000 1100", std::string(c.environment) + " \"$CALC\"");
  EXPECT_EQ(pane.status, 0);
  ExpectRows(pane, WindowRows(static_cast<std::size_t>(c.rows), c.top_rows));
  EXPECT_EQ(pane.cursor_column, 0);
  EXPECT_EQ(pane.cursor_row, c.cursor_row);
  EXPECT_EQ(pane.modes_after, pane.modes_before);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, WindowSizeTest,
    testing::Values(WindowCase{"Window80x25", 80, 25, {kLine1, kLine2}, 2},
                    WindowCase{"TwoRows", 80, 2, {kLine2}, 1},
                    // Without cursor addressing each scroll is the line feed itself,
                    // and a line feed sent above the bottom row shows as a blank line.
                    WindowCase{"TwoRowsOnADumbTerminal", 80, 2, {kLine2}, 1, "TERM=dumb"},
                    WindowCase{"Narrower40",
                               40,
                               25,
                               {Utf8Characters(kLine1, 0, 40), Utf8Characters(kLine1, 40, 20),
                                Utf8Characters(kLine2, 0, 40), Utf8Characters(kLine2, 40, 20)},
                               4},
                    WindowCase{"ExactlyAsWide60", 60, 25, {kLine1, "", kLine2}, 4}),
    [](const testing::TestParamInfo<WindowCase>& test) { return std::string(test.param.name); });

class StartUpColoursTest : public TerminalTest, public testing::WithParamInterface<const char*> {};

// Whether the terminal's type says its erase keeps the colours or not (then
// the program writes blanks), the pane shows the same window.
TEST_P(StartUpColoursTest, YellowOnBlueGivesABlueWindowWithYellowText) {
  const std::string kYellow = "33";
  const std::string kBlue = "44";
  // A default-coloured X in each row's last column, written after the run,
  // makes tmux show the cleared cells before it with their colours.
  const PaneResult pane = RunInPane(
      80, 25, "seq 1000 1100; printf '\\e[33;44m'",
      std::string("TERM=") + GetParam() + " \"$CALC\"",
      "printf '\\e[0m'; for row in $(seq 1 25); do printf '\\e[%d;80HX' $row; done; touch marked");
  ASSERT_EQ(pane.status, 0);
  ASSERT_TRUE(WaitForFile(File("marked"), kDeadline));
  const std::vector<std::vector<testing_support::Cell>> rows = pane_->Cells();
  ASSERT_EQ(rows.size(), 25u);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::vector<testing_support::Cell>& cells = rows[row];
    ASSERT_EQ(cells.size(), 80u) << "row " << row;
    for (std::size_t column = 0; column < 79; ++column) {
      const testing_support::Cell& cell = cells[column];
      ASSERT_EQ(cell.background, kBlue) << "cell " << column << "," << row;
      if (cell.character != " ") {
        ASSERT_EQ(cell.foreground, kYellow) << "cell " << column << "," << row;
      }
    }
  }
  EXPECT_EQ(pane.rows[0], kLine1);
  EXPECT_EQ(pane.rows[1], kLine2);
}

INSTANTIATE_TEST_SUITE_P(Terms, StartUpColoursTest,
                         testing::Values("tmux-256color", "screen", "screen-256color-bce"),
                         [](const testing::TestParamInfo<const char*>& test) {
                           std::string name;
                           for (const char* c = test.param; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
                           }
                           return name;
                         });

TEST_F(TerminalTest, KeepsTheScrollbackAboveTheClearedScreen) {
  const PaneResult pane = RunInPane(80, 25, "seq 1 500", "\"$CALC\"");
  ASSERT_EQ(pane.status, 0);
  ExpectRows(pane, WindowRows(25, {kLine1, kLine2}));
  // 500 lines and the empty line under them on a 25-row screen: the first
  // 476 went to the history before the run, and must still be there in order.
  const std::vector<std::string> history = pane_->Capture({"-S", "-", "-E", "-1"});
  ASSERT_GE(history.size(), 476u);
  for (std::size_t line = 0; line < 476; ++line) {
    ASSERT_EQ(history[line], std::to_string(line + 1)) << "history line " << line;
  }
}

struct RedirectCase {
  const char* name;
  const char* command;  // leaves the program's status in $?
};

// Test listings show the case by its name.
void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

class RedirectedOutputTest : public TerminalTest,
                             public testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectedOutputTest, WritesNothingAnywhereAndEndsWithStatusZero) {
  const PaneResult pane = RunInPane(80, 25, "seq 1 100; : > out", GetParam().command);
  EXPECT_EQ(pane.status, 0);
  EXPECT_EQ(ReadFile(File("out")), "");
  // The terminal is untouched: the earlier output is still there, the cursor under it.
  EXPECT_EQ(pane.rows[0], "77");
  EXPECT_EQ(pane.rows[23], "100");
  EXPECT_EQ(pane.rows[24], "");
  EXPECT_EQ(pane.cursor_row, 24);
  EXPECT_EQ(pane.modes_after, pane.modes_before);
}

INSTANTIATE_TEST_SUITE_P(
    Redirections, RedirectedOutputTest,
    testing::Values(RedirectCase{"File", "\"$CALC\" > out"},
                    RedirectCase{"Pipe", "\"$CALC\" | cat > out; (exit ${PIPESTATUS[0]})"},
                    RedirectCase{"DevNull", "\"$CALC\" > /dev/null"},
                    RedirectCase{"Closed", "\"$CALC\" >&-"}),
    [](const testing::TestParamInfo<RedirectCase>& test) { return std::string(test.param.name); });

TEST_F(TerminalTest, DumbTerminalGetsThePlainLinesWhereTheCursorWas) {
  const PaneResult pane = RunInPane(80, 25, "seq 1 30", "TERM=dumb \"$CALC\"");
  EXPECT_EQ(pane.status, 0);
  EXPECT_EQ(pane.rows[21], "30");
  EXPECT_EQ(pane.rows[22], kLine1);
  EXPECT_EQ(pane.rows[23], kLine2);
  EXPECT_EQ(pane.rows[24], "");
  EXPECT_EQ(pane.cursor_column, 0);
  EXPECT_EQ(pane.cursor_row, 24);
}

// With job control the background job has its own process group: it must
// leave the terminal's modes alone rather than be stopped for changing them.
TEST_F(TerminalTest, BackgroundRunFinishes) {
  const PaneResult pane = RunInPane(80, 25, "set -m", "\"$CALC\" & wait $!");
  EXPECT_EQ(pane.status, 0);
  EXPECT_EQ(pane.rows[0], kLine1);
  EXPECT_EQ(pane.rows[1], kLine2);
  EXPECT_EQ(pane.modes_after, pane.modes_before);
}

struct ExitCase {
  const char* name;
  const char* before;  // bash, before the probe starts
  const char* mode;
  int status;  // as bash reports it: 128 + the signal for a signal's end
};

// Test listings show the case by its name.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitPathTest : public TerminalTest, public testing::WithParamInterface<ExitCase> {};

// The probe starts the console, checks that ISIG is off, then ends the way
// the case names: the terminal's modes must be back on every path.
TEST_P(ExitPathTest, RestoresTheTerminalsModes) {
  const PaneResult pane = RunInPane(80, 25, GetParam().before,
                                    std::string("\"$PROBE\" ") + GetParam().mode + " 2> err");
  EXPECT_EQ(pane.status, GetParam().status);
  EXPECT_EQ(pane.modes_after, pane.modes_before);
  EXPECT_NE(pane.modes_before, "");
}

INSTANTIATE_TEST_SUITE_P(Paths, ExitPathTest,
                         testing::Values(ExitCase{"NormalEnd", "true", "normal", 0},
                                         ExitCase{"RunTimeError", "true", "fault", 208},
                                         ExitCase{"Sigterm", "true", "sigterm", 128 + 15},
                                         ExitCase{"Sighup", "true", "sighup", 128 + 1},
                                         // Under nohup SIGHUP stays ignored: the run goes on.
                                         ExitCase{"IgnoredSighup", "trap '' HUP", "sighup", 0}),
                         [](const testing::TestParamInfo<ExitCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace e2e
