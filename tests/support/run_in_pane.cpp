// run-in-pane COLUMNS ROWS COMMAND
//
// Runs the bash command line in a fresh tmux pane of the size, as the suites'
// panes run theirs, and returns once it has ended: status 0, or 1 when it did
// not end within the suites' deadline. For scripts that measure a run in a real terminal.

#include <cstdio>
#include <string>

#include "tests/support/tmux_pane.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    (void)std::fputs("usage: run-in-pane COLUMNS ROWS COMMAND\n", stderr);
    return 2;
  }
  const testing_support::TmuxPane pane(
      std::stoi(argv[1]), std::stoi(argv[2]),
      std::string(argv[3]) + "\n" + testing_support::TmuxPane::kRecordStatus);
  return pane.WaitForExit() < 0 ? 1 : 0;
}
