// calc-report.exe in a real console: wine's console host drawing into a tmux
// pane of a chosen size, under the code pages of a Russian and of the C locale.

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
const std::string& kFirstLine = expected::kCyrillicLine1;
const std::string& kSecondLine = expected::kCyrillicLine2;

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
