// calc-report's raw output to a terminal, recorded through a pseudo-terminal:
// what it sends (never a colour, a scrollback erase or a raw control byte).
// How each locale's character set shows the label is the hostile suite's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/expected_report.h"
#include "tests/support/terminal_output.h"
#include "tests/support/terminal_session.h"

namespace e2e {
namespace {

using expected::kLine1;
using expected::kLine2;
using testing_support::ExpectOnlyCursorAndEraseControls;

struct Recording {
  std::string bytes;
  int status = -1;
};

// Runs calc-report on a fresh terminal of the size with only `environment`.
Recording RecordRun(int columns, int rows, const std::vector<std::string>& environment) {
  const testing_support::Outcome outcome =
      testing_support::RunOnTerminal(CALC_REPORT_PATH,
                                     {.columns = columns, .rows = rows, .environment = environment})
          .outcome;
  EXPECT_FALSE(outcome.hung);
  return {.bytes = outcome.received, .status = outcome.exited ? outcome.exit_status : -1};
}

class CapableTerminalTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CapableTerminalTest, NormalRunSendsOnlyTextMovesAndOneScreenErase) {
  std::vector<std::string> environment = GetParam();
  environment.emplace_back("LC_ALL=C.UTF-8");
  const Recording run = RecordRun(80, 25, environment);
  EXPECT_EQ(run.status, 0);
  ExpectOnlyCursorAndEraseControls(run.bytes);
  const std::size_t first = run.bytes.find(kLine1);
  ASSERT_NE(first, std::string::npos);
  // The screen is erased once, before anything is written.
  EXPECT_LT(run.bytes.find("\x1B[2J"), first);
  std::size_t erases = 0;
  for (auto at = run.bytes.find("\x1B[2J"); at != std::string::npos;
       at = run.bytes.find("\x1B[2J", at + 1)) {
    ++erases;
  }
  EXPECT_EQ(erases, 1u);
  EXPECT_NE(run.bytes.find(kLine2, first), std::string::npos);
}

// A terminal that does not say what it is counts as one that places its cursor.
INSTANTIATE_TEST_SUITE_P(Terms, CapableTerminalTest,
                         testing::Values(std::vector<std::string>{"TERM=xterm-256color"},
                                         std::vector<std::string>{}));

// A terminal that reports no size counts as 80x24. Of that, the report's
// 60-cell lines show only that the window is wider than a line: neither wraps.
TEST(PtyOutputTest, ZeroSizeGivesAWindowWiderThanALine) {
  const Recording run = RecordRun(0, 0, {"TERM=xterm", "LC_ALL=C.UTF-8"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.bytes.find(kLine1 + "\r\r\n" + kLine2 + "\r\r\n"), std::string::npos) << run.bytes;
}

TEST(PtyOutputTest, DumbTerminalGetsNoSequenceAtAll) {
  const Recording run = RecordRun(80, 25, {"TERM=dumb", "LC_ALL=C.UTF-8"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.bytes.find('\x1B'), std::string::npos);
  ExpectOnlyCursorAndEraseControls(run.bytes);
  // The tty turns each LF into CR LF on its way out.
  EXPECT_NE(run.bytes.find(kLine1 + "\r\r\n" + kLine2 + "\r\r\n"), std::string::npos) << run.bytes;
}

}  // namespace
}  // namespace e2e
