// calc-report.exe in a real console: wine's console host drawing into a tmux
// pane of a chosen size, under the code pages of a Russian and of the C locale.

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/expected_report.h"
#include "tests/support/probe.h"
#include "tests/support/text.h"
#include "tests/support/wine_pane.h"

namespace wine_testing {
namespace {

using testing_support::Utf8Characters;

const std::string kCalcReport = testing_support::Probe::Program().path();
const std::string kConsoleSession = testing_support::Probe("console-session").path();

// The programs show the label in the system's ANSI code page, 1251 under the
// panes' Russian locale.
const std::string& kFirstLine = expected::kLine1;
const std::string& kSecondLine = expected::kLine2;

// What console-session reports after a run of calc-report that ended with
// status 0: the console's output code page before and after, and the
// processed-input bit, set before and left cleared.
std::string SessionReport(unsigned code_page) {
  const std::string page = std::to_string(code_page);
  return "code page before " + page + " after " + page +
         ", processed input before 1 after 0, status 0\r\n";
}

// The rows of the pane from the top, then blank rows down to the bottom.
std::vector<std::string> PaneOf(int rows, std::vector<std::string> top) {
  top.resize(static_cast<std::size_t>(rows));
  return top;
}

struct Geometry {
  const char* name;
  int columns;
  int rows;
  std::vector<std::string> picture;  // the top rows; the rest are blank
  std::pair<int, int> cursor;
  friend void PrintTo(const Geometry& param, std::ostream* out) { *out << param.name; }
};

class WindowGeometry : public testing::TestWithParam<Geometry> {};

// The console is full of earlier output, the cursor in its bottom row.
TEST_P(WindowGeometry, ClearsTheWindowAndWrapsAndScrollsInsideIt) {
  const Geometry& geometry = GetParam();
  WinePane pane({.columns = geometry.columns,
                 .rows = geometry.rows,
                 .wine_arguments = {kConsoleSession, "--fill", "#", WindowsPathOf(kCalcReport)}});
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.Rows(), PaneOf(geometry.rows, geometry.picture));
  EXPECT_EQ(pane.Cursor(), geometry.cursor);
  EXPECT_EQ(pane.StandardError(), SessionReport(866));
}

INSTANTIATE_TEST_SUITE_P(
    CalcReport, WindowGeometry,
    testing::Values(
        Geometry{"Standard", 80, 25, {kFirstLine, kSecondLine}, {0, 2}},
        // The case-1 line scrolls out; the cursor stays on the blank bottom row.
        Geometry{"TwoRows", 80, 2, {kSecondLine}, {0, 1}},
        // Each line goes on at column 1 of the next row.
        Geometry{"NarrowerThanALine",
                 40,
                 25,
                 {Utf8Characters(kFirstLine, 0, 40), Utf8Characters(kFirstLine, 40, 20),
                  Utf8Characters(kSecondLine, 0, 40), Utf8Characters(kSecondLine, 40, 20)},
                 {0, 4}},
        // The last character wraps the cursor, so CR LF leaves an empty row.
        Geometry{"ExactlyAsWideAsALine", 60, 25, {kFirstLine, "", kSecondLine}, {0, 4}}),
    [](const testing::TestParamInfo<Geometry>& param_info) {
      return std::string(param_info.param.name);
    });

struct CodePages {
  const char* name;
  const char* locale;
  std::string label;
  unsigned console_code_page;
  friend void PrintTo(const CodePages& param, std::ostream* out) { *out << param.name; }
};

class SystemCodePage : public testing::TestWithParam<CodePages> {};

// The label's bytes show as what they mean in the system's ANSI code page,
// whatever the console's own code page, and that code page is the same after
// the run as before it.
TEST_P(SystemCodePage, ShowsTheLabelInItAndLeavesTheConsoleCodePage) {
  const CodePages& pages = GetParam();
  WinePane pane(
      {.locale = pages.locale, .wine_arguments = {kConsoleSession, WindowsPathOf(kCalcReport)}});
  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::string> rows = pane.Rows();
  EXPECT_EQ(rows[0], pages.label + expected::kLineRest1);
  EXPECT_EQ(pane.StandardError(), SessionReport(pages.console_code_page));
}

INSTANTIATE_TEST_SUITE_P(CalcReport, SystemCodePage,
                         testing::Values(CodePages{"Cyrillic", kRussianLocale,
                                                   expected::kLabelCyrillic, 866},
                                         CodePages{"Latin", kCLocale, expected::kLabelLatin, 437}),
                         [](const testing::TestParamInfo<CodePages>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(CalcReport, ShowsCyrillicWhateverTheConsoleCodePage) {
  WinePane pane(
      {.wine_arguments = {kConsoleSession, "--code-page", "850", WindowsPathOf(kCalcReport)}});
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.Rows()[1], kSecondLine);
  EXPECT_EQ(pane.StandardError(), SessionReport(850));
}

// Yellow on blue: every cell of the window, cleared or written, in the
// colours the console had at start-up.
TEST(CalcReport, DrawsEveryCellInTheStartUpColours) {
  WinePane pane({.wine_arguments = {kConsoleSession, "--attribute", "0x1E", "--fill", "#",
                                    WindowsPathOf(kCalcReport)}});
  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::vector<Cell>> cells = pane.Cells();
  ASSERT_EQ(cells.size(), 25u);
  for (std::size_t row = 0; row < cells.size(); ++row) {
    ASSERT_EQ(cells[row].size(), 80u) << "row " << row;
    for (std::size_t column = 0; column < cells[row].size(); ++column) {
      const Cell& cell = cells[row][column];
      ASSERT_EQ(cell.foreground + " on " + cell.background, "93 on 44")
          << "row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(pane.Rows()[0], kFirstLine);
}

struct ControlEvent {
  const char* name;
  unsigned console_code_page;
  // The system's ANSI code page comes from it and must differ from the
  // console's, or a switch would change nothing.
  const char* locale;
  bool output_to_file;
  friend void PrintTo(const ControlEvent& param, std::ostream* out) { *out << param.name; }
};

class ControlEventAtTheSwitch : public testing::TestWithParam<ControlEvent> {};

// Ctrl+C, sent the moment a transfer has switched the console's code page,
// ends the run by the system's default action; the code page is the one the
// console had before. A one-cell window, or standard output a file (nothing
// to read the window from), makes every transfer long: the events come while
// it runs.
TEST_P(ControlEventAtTheSwitch, LeavesTheConsoleCodePageAsItWas) {
  const ControlEvent& event = GetParam();
  const std::string code_page = std::to_string(event.console_code_page);
  WinePane pane({.columns = event.output_to_file ? 80 : 1,
                 .rows = event.output_to_file ? 25 : 1,
                 .locale = event.locale,
                 .wine_arguments = {kConsoleSession, "--code-page", code_page,
                                    "--interrupt-at-switch", WindowsPathOf(kCalcReport)},
                 .redirect_output = event.output_to_file});
  ASSERT_GE(pane.WaitForExit(), 0);
  // Wine's own complaints of a process ended in the middle may come in
  // between, and the status is the system's, so the report's parts are
  // looked for one by one.
  const std::string report = pane.StandardError();
  EXPECT_NE(report.find("Ctrl+C sent at the switch\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("code page before " + code_page + " after " + code_page + ","),
            std::string::npos)
      << report;
  if (event.output_to_file) {
    EXPECT_EQ(pane.StandardOutputFile(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    CalcReport, ControlEventAtTheSwitch,
    testing::Values(ControlEvent{"OneCellWindow437", 437, kRussianLocale, false},
                    ControlEvent{"OneCellWindow866", 866, kRussianLocale, false},
                    ControlEvent{"OneCellWindow1251", 1251, kCLocale, false},
                    ControlEvent{"OneCellWindow65001", 65001, kRussianLocale, false},
                    ControlEvent{"OutputToAFile437", 437, kRussianLocale, true},
                    ControlEvent{"OutputToAFile866", 866, kRussianLocale, true},
                    ControlEvent{"OutputToAFile1251", 1251, kCLocale, true},
                    ControlEvent{"OutputToAFile65001", 65001, kRussianLocale, true}),
    [](const testing::TestParamInfo<ControlEvent>& param_info) {
      return std::string(param_info.param.name);
    });

// Ctrl+C at the first transfer's switch, in a window one column wide, where
// every byte wraps and scrolls, so that the run is long: the handler
// declines, the run ends there, and the window holds no end of the second
// line. A handler that accepted the event, or one that never came back from
// it, would leave the main thread to write on to the normal end.
TEST(CalcReport, EndsAtTheDeclinedEventAndWritesNothingAfterIt) {
  WinePane pane({.columns = 1,
                 .rows = 25,
                 .locale = kRussianLocale,
                 .wine_arguments = {kConsoleSession, "--code-page", "866", "--interrupt-at-switch",
                                    WindowsPathOf(kCalcReport)}});
  ASSERT_GE(pane.WaitForExit(), 0);
  const std::string report = pane.StandardError();
  ASSERT_NE(report.find("Ctrl+C sent at the switch\r\n"), std::string::npos) << report;
  std::string column;
  for (const std::string& row : pane.Rows()) column += row.empty() ? " " : row;
  EXPECT_EQ(column.find("2.800"), std::string::npos) << "the window: " << column;
}

// CONOUT$ opened for reading and writing as standard input: a screen buffer,
// whose bit 1 is processed output. Its mode stays as it was, and so does the
// console input's, which the program was not given.
TEST(CalcReport, LeavesTheModeOfAScreenBufferAsStandardInput) {
  WinePane pane(
      {.wine_arguments = {kConsoleSession, "--input-screen-buffer", WindowsPathOf(kCalcReport)}});
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.Rows()[0], kFirstLine);
  const std::string report = pane.StandardError();
  unsigned long before = 0;
  unsigned long after = 0;
  const std::string::size_type line = report.find("screen buffer mode");
  ASSERT_NE(line, std::string::npos) << report;
  ASSERT_EQ(std::sscanf(report.c_str() + line, "screen buffer mode before %lx after %lx", &before,
                        &after),
            2)
      << report;
  constexpr unsigned long kProcessedOutput = 1;
  EXPECT_EQ(before & kProcessedOutput, kProcessedOutput) << report;
  EXPECT_EQ(after, before) << report;
  EXPECT_EQ(report.substr(0, line),
            "code page before 866 after 866, processed input before 1 after 1, status 0\r\n");
}

TEST(CalcReport, WritesNothingToARedirectedStandardOutput) {
  WinePane pane({.columns = 80,
                 .rows = 10,
                 .wine_arguments = {kCalcReport},
                 .prefill = true,
                 .redirect_output = true});
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.StandardOutputFile(), "");
  EXPECT_EQ(pane.StandardError(), "");
  // The console is left as it was: the earlier output, no report line.
  const std::vector<std::string> rows = pane.Rows();
  EXPECT_EQ(rows[8], "earlier output 20");
  for (const std::string& row : rows) EXPECT_EQ(row.find("x = "), std::string::npos) << row;
}

TEST(CalcReport, RunsWithoutAConsole) {
  const testing_support::ChildResult result = testing_support::Probe::Program().Run();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.error, "");
}

}  // namespace
}  // namespace wine_testing
