#pragma once
// A test that runs a script in a tmux pane and holds the pane's terminal open
// beside the shell: to stop and resume its output and to read its modes.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/terminal_session.h"

namespace e2e {

// The pane's terminal, held open beside the shell.
class PaneTerminalTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // tmux reads and keeps UTF-8 only under a UTF-8 locale.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TMUX");
  }

  void TearDown() override {
    if (terminal_ >= 0) {
      tcflow(terminal_, TCOON);
      close(terminal_);
    }
  }

  std::string Modes() const { return testing_support::ModesOf(terminal_); }
  bool SignalKeysOff() const {
    return !Modes().empty() && !testing_support::SignalKeysOn(terminal_);
  }

  int terminal_ = -1;
};

}  // namespace e2e
