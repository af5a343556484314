#include "console/console_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_memory.h"
#include "tests/support/expected_report.h"

namespace console {
namespace {

// The report's two lines as the driver hands them over: 60 cells each.
const std::string& kLine1 = expected::kLineBytes1;
const std::string& kLine2 = expected::kLineBytes2;
const std::string kText1 = kLine1.substr(0, 60);
const std::string kText2 = kLine2.substr(0, 60);

// Cells the writer must never touch carry this.
constexpr MemoryScreen::Cell kUntouched{.character = '#', .attribute = 0x99};
constexpr std::uint8_t kYellowOnBlue = 0x1E;

int Width(const Window& window) { return window.right - window.left + 1; }

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

struct ReportCase {
  const char* name;
  int buffer_columns;
  int buffer_rows;
  Window window;
  // The window's rows after the run, top first, before padding with blanks.
  std::vector<std::string> rows;
  Coord cursor;
};

// Test listings show the case by its name.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ReportRunTest : public testing::TestWithParam<ReportCase> {};

// Start-up, clear and the two lines, as the driver runs them.
TEST_P(ReportRunTest, LeavesTheLinesTheBlanksAndTheCursor) {
  const ReportCase& c = GetParam();
  MemoryScreen screen(c.buffer_columns, c.buffer_rows, c.window, kYellowOnBlue, kUntouched);
  ConsoleWriter writer;
  writer.StartUp(screen);
  writer.Clear();
  writer.Transfer(kLine1);
  writer.Transfer(kLine2);

  for (int row = c.window.top; row <= c.window.bottom; ++row) {
    const auto index = static_cast<std::size_t>(row - c.window.top);
    const std::string expected =
        Padded(index < c.rows.size() ? c.rows[index] : "", Width(c.window));
    EXPECT_EQ(screen.Text(row, c.window.left, c.window.right), expected) << "window row " << index;
  }
  for (int row = 0; row < c.buffer_rows; ++row) {
    for (int column = 0; column < c.buffer_columns; ++column) {
      const bool inside = row >= c.window.top && row <= c.window.bottom &&
                          column >= c.window.left && column <= c.window.right;
      const MemoryScreen::Cell& cell = screen.At(column, row);
      if (inside) {
        ASSERT_EQ(cell.attribute, kYellowOnBlue) << "cell " << column << "," << row;
      } else {
        ASSERT_EQ(cell.character, kUntouched.character) << "cell " << column << "," << row;
        ASSERT_EQ(cell.attribute, kUntouched.attribute) << "cell " << column << "," << row;
      }
    }
  }
  EXPECT_EQ(screen.GetCursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ReportRunTest,
    testing::Values(
        ReportCase{"Window80x25", 80, 25, {0, 0, 79, 24}, {kText1, kText2}, {0, 2}},
        ReportCase{"TwoRows", 80, 2, {0, 0, 79, 1}, {kText2}, {0, 1}},
        ReportCase{
            "Narrower40",
            40,
            25,
            {0, 0, 39, 24},
            {kText1.substr(0, 40), kText1.substr(40), kText2.substr(0, 40), kText2.substr(40)},
            {0, 4}},
        ReportCase{"ExactlyAsWide60", 60, 25, {0, 0, 59, 24}, {kText1, "", kText2}, {0, 4}},
        ReportCase{
            "ScrolledDownInLongBuffer", 80, 300, {0, 120, 79, 144}, {kText1, kText2}, {0, 122}},
        // Three rows of 40 inside a wider, taller buffer: the wrapped lines
        // scroll within the window's columns only.
        ReportCase{"NarrowShortWindowInsideBuffer",
                   100,
                   10,
                   {10, 3, 49, 5},
                   {kText2.substr(0, 40), kText2.substr(40)},
                   {10, 5}}),
    [](const testing::TestParamInfo<ReportCase>& test) { return std::string(test.param.name); });

// The whole of the 10x3 buffer that byte cases run in.
constexpr Window kBytesBuffer{0, 0, 9, 2};

struct BytesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;  // of the window, from its left column
  Coord cursor;
  Window window = kBytesBuffer;
};

// Test listings show the case by its name.
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class TransferBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(TransferBytesTest, ActsOnEachByte) {
  const BytesCase& c = GetParam();
  MemoryScreen screen(10, 3, c.window, 0x07, kUntouched);
  ConsoleWriter writer;
  writer.StartUp(screen);
  writer.Clear();
  writer.Transfer(c.bytes);

  for (int row = c.window.top; row <= c.window.bottom; ++row) {
    const auto index = static_cast<std::size_t>(row - c.window.top);
    EXPECT_EQ(screen.Text(row, c.window.left, c.window.right),
              Padded(index < c.rows.size() ? c.rows[index] : "", Width(c.window)))
        << "window row " << index;
  }
  EXPECT_EQ(screen.GetCursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TransferBytesTest,
    testing::Values(
        BytesCase{"BackspaceMovesLeftWithoutErasing", "abc\b\bX", {"aXc"}, {2, 0}},
        BytesCase{"BackspaceStaysAtLeftColumn", "\b\bX", {"X"}, {1, 0}},
        // A window away from the buffer's edges: its own left column counts.
        BytesCase{"BackspaceStaysAtTheWindowsLeftColumn", "\b\bX", {"X"}, {3, 1}, {2, 1, 9, 2}},
        BytesCase{"BackspaceAfterWrapStaysOnNewRow", "0123456789\bX", {"0123456789", "X"}, {1, 1}},
        BytesCase{"TabIsOneCellAndBellNothing", "a\tb\ac", {"a\tbc"}, {4, 0}},
        BytesCase{"OtherControlBytesAreCells",
                  std::string("\x1B\0\x7F", 3),
                  {std::string("\x1B\0\x7F", 3)},
                  {3, 0}},
        BytesCase{"LineFeedKeepsTheColumn", "ab\ncd", {"ab", "  cd"}, {4, 1}},
        BytesCase{"CarriageReturnToLeftColumn", "abc\rX", {"Xbc"}, {1, 0}},
        BytesCase{"WrapComesBeforeCrLf", "0123456789\r\nX", {"0123456789", "", "X"}, {1, 2}},
        BytesCase{"LineFeedAtBottomScrolls", "a\nb\nc\nd", {" b", "  c", "   d"}, {4, 2}},
        BytesCase{"WrapAtBottomRightScrolls", "\n\n0123456789X", {"", "0123456789", "X"}, {1, 2}}),
    [](const testing::TestParamInfo<BytesCase>& test) { return std::string(test.param.name); });

struct RunCase {
  const char* name;
  Window window;  // inside a 12x6 buffer
  Coord cursor;   // where the transfer finds the cursor
  std::string bytes;
};

// Test listings show the case by its name.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class TransferRunsTest : public testing::TestWithParam<RunCase> {};

// The writer hands the screen runs of cells; the screen must end as it would
// with every byte handed over in a transfer of its own.
TEST_P(TransferRunsTest, LeaveTheScreenAsSingleBytesDo) {
  const RunCase& c = GetParam();
  MemoryScreen whole(12, 6, c.window, kYellowOnBlue, kUntouched);
  MemoryScreen bytewise(12, 6, c.window, kYellowOnBlue, kUntouched);
  ConsoleWriter whole_writer;
  ConsoleWriter bytewise_writer;
  whole_writer.StartUp(whole);
  bytewise_writer.StartUp(bytewise);
  whole.SetCursor(c.cursor);
  bytewise.SetCursor(c.cursor);

  whole_writer.Transfer(c.bytes);
  for (const char byte : c.bytes) {
    bytewise_writer.Transfer(std::string_view(&byte, 1));
  }

  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(whole.Text(row, 0, 11), bytewise.Text(row, 0, 11)) << "row " << row;
    for (int column = 0; column < 12; ++column) {
      ASSERT_EQ(whole.At(column, row).attribute, bytewise.At(column, row).attribute)
          << "cell " << column << "," << row;
    }
  }
  EXPECT_EQ(whole.GetCursor(), bytewise.GetCursor());
}

// Text, every cursor control, control bytes and high bytes that fill cells,
// and rows of text long enough to wrap.
const std::string kMixed =
    std::string{'a',    'b', '\t', 'c', '\x01', 'd',  '\0', 'e', '\x7F', '\xC4',
                '\xE0', 'f', '\b', 'g', '\a',   '\r', 'h',  'i', '\n'} +
    "jklmnopqrstuv\r\nwxyz0123456789";

INSTANTIATE_TEST_SUITE_P(
    Runs, TransferRunsTest,
    testing::Values(RunCase{"WholeBuffer", {0, 0, 11, 5}, {0, 0}, kMixed},
                    RunCase{"WindowInside", {2, 1, 8, 3}, {2, 1}, kMixed},
                    RunCase{"ReportLineWrapsAndScrolls", {1, 1, 10, 4}, {1, 1}, kLine1 + kLine2},
                    RunCase{"CursorBelowTheWindow", {2, 1, 8, 3}, {4, 5}, kMixed},
                    RunCase{"CursorRightOfTheWindow", {2, 1, 8, 3}, {10, 2}, kMixed},
                    RunCase{"CursorLeftOfTheWindow", {2, 1, 8, 3}, {0, 2}, kMixed},
                    RunCase{"OneCellWindow", {3, 2, 3, 2}, {3, 2}, kMixed}),
    [](const testing::TestParamInfo<RunCase>& test) { return std::string(test.param.name); });

TEST(ConsoleWriterStartUpTest, StartsTheScreenAndShutsItDown) {
  MemoryScreen screen(4, 3, {0, 0, 3, 2}, kYellowOnBlue, kUntouched);
  ConsoleWriter writer;
  writer.ShutDown();  // never started: nothing to restore
  writer.StartUp(screen);
  EXPECT_TRUE(screen.started());
  EXPECT_FALSE(screen.shut_down());
  writer.ShutDown();
  EXPECT_TRUE(screen.shut_down());
}

TEST(ConsoleWriterStartUpTest, UnreadableInfoGivesTheTopLeftCellAndAttributeZero) {
  MemoryScreen screen(4, 3, {1, 1, 3, 2}, kYellowOnBlue, kUntouched);
  screen.FailReadInfo();
  ConsoleWriter writer;
  writer.StartUp(screen);
  writer.Clear();
  writer.Transfer("ab\r\n");
  // Each byte lands in the one cell, wraps and scrolls it blank again.
  EXPECT_EQ(screen.At(0, 0).character, ' ');
  EXPECT_EQ(screen.At(0, 0).attribute, 0);
  EXPECT_EQ(screen.GetCursor(), (Coord{0, 0}));
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (row != 0 || column != 0) {
        EXPECT_EQ(screen.At(column, row).character, '#') << column << "," << row;
      }
    }
  }
}

}  // namespace
}  // namespace console
