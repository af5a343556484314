// The program of a cross build in a real terminal: a tmux pane of 80 x 25
// shows its two lines, the program run natively (i386) or under the build's
// emulator (this suite runs under it too; the tmux it starts is the host's).
// And on a pseudo-terminal in the Cyrillic 8-bit sets, with the target's C
// library as installed and with it hidden.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/expected_report.h"
#include "tests/support/probe.h"
#include "tests/support/shell.h"
#include "tests/support/terminal_session.h"
#include "tests/support/tmux_pane.h"

namespace {

TEST(CrossBuildPane, ShowsTheTwoLines) {
  // tmux reads and keeps UTF-8 only under a UTF-8 locale.
  setenv("LC_ALL", "C.UTF-8", 1);
  std::string command;
  for (const std::string& word : testing_support::Probe::Program().Command()) {
    command += testing_support::ShellQuoted(word) + " ";
  }
  const testing_support::TmuxPane pane(80, 25,
                                       command + "\n" + testing_support::TmuxPane::kRecordStatus);

  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::string> rows = pane.Capture();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], expected::kLine1);
  EXPECT_EQ(rows[1], expected::kLine2);
}

struct CharsetCase {
  const char* name;
  const char* locale;
  std::string label;
  bool c_library_hidden;
};

// Test listings show the case by its name.
void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }

class CrossBuildCharsetTest : public testing::TestWithParam<CharsetCase> {};

// The label in the terminal's set from the program's own tables: the C
// library's conversion modules, which a static program must not load, are
// not needed, nor any of the target's C library.
TEST_P(CrossBuildCharsetTest, ShowsTheLabelInTheTerminalsSet) {
  const CharsetCase& c = GetParam();
  testing_support::SessionOptions options{
      .environment = {"TERM=xterm", std::string("LANG=") + c.locale},
      // The test itself may run under qemu-user, which has no ptrace.
      .traced = false};
  if (c.c_library_hidden && std::filesystem::exists(CALC_TARGET_LIBRARY_FOLDER)) {
    options.hidden_folders = {CALC_TARGET_LIBRARY_FOLDER};
  }
  const testing_support::TerminalRun run =
      testing_support::RunOnTerminal(testing_support::Probe::Program().path(), options);
  EXPECT_FALSE(run.outcome.hung);
  EXPECT_TRUE(run.outcome.exited) << "ended by signal " << run.outcome.signal;
  EXPECT_EQ(run.outcome.exit_status, 0);
  EXPECT_EQ(run.modes_after, run.modes_before);
  EXPECT_NE(run.outcome.received.find(c.label + expected::kLineRest1), std::string::npos)
      << run.outcome.received;
  EXPECT_NE(run.outcome.received.find(c.label + expected::kLineRest2), std::string::npos)
      << run.outcome.received;
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, CrossBuildCharsetTest,
    testing::Values(
        CharsetCase{"Koi8r", "ru_RU.KOI8-R", expected::kLabelKoi8r, false},
        CharsetCase{"Cp1251", "ru_RU.CP1251", expected::kLabelCp1251, false},
        CharsetCase{"Iso8859_5", "ru_RU.ISO-8859-5", expected::kLabelIso8859_5, false},
        CharsetCase{"Koi8rWithoutCLibrary", "ru_RU.KOI8-R", expected::kLabelKoi8r, true},
        CharsetCase{"Cp1251WithoutCLibrary", "ru_RU.CP1251", expected::kLabelCp1251, true},
        CharsetCase{"Iso8859_5WithoutCLibrary", "ru_RU.ISO-8859-5", expected::kLabelIso8859_5,
                    true}),
    [](const testing::TestParamInfo<CharsetCase>& test) { return std::string(test.param.name); });

}  // namespace
