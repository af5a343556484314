// The program of a cross build in a real terminal: a tmux pane of 80 x 25
// shows its two lines, the program run natively (i386) or under the build's
// emulator (this suite runs under it too; the tmux it starts is the host's).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/expected_report.h"
#include "tests/support/probe.h"
#include "tests/support/shell.h"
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

  ASSERT_EQ(pane.WaitForExit(std::chrono::seconds(30)), 0);
  const std::vector<std::string> rows = pane.Capture();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], expected::kLine1);
  EXPECT_EQ(rows[1], expected::kLine2);
}

}  // namespace
