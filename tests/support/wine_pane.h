#pragma once
// Runs Windows programs under wine in a tmux pane, the console the program
// draws into.

#include <string>
#include <vector>

#include "tests/support/tmux_pane.h"

namespace wine_testing {

using testing_support::Cell;

// The same file as a Windows program sees it (wine maps / to drive Z:).
std::string WindowsPathOf(const std::string& unix_path);

// The locales wine takes its code pages from: ANSI 1251 and console 866 under
// the Russian one, ANSI 1252 and console 437 under the C one.
inline constexpr const char* kRussianLocale = "ru_RU.UTF-8";
inline constexpr const char* kCLocale = "C.UTF-8";

struct PaneRun {
  int columns = 80;
  int rows = 25;
  const char* locale = kRussianLocale;
  std::vector<std::string> wine_arguments;  // the program and its arguments
  bool native = false;                      // the program is a Linux one, run without wine
  bool prefill = false;                     // the shell's earlier output fills the pane first
  bool redirect_output = false;             // standard output to a file
  bool error_to_console = false;            // standard error left on the console, not a file
};

// A tmux pane that runs `wine` with the arguments (or a Linux program in the
// same pane) and keeps the pane's last picture after the program ends.
class WinePane {
 public:
  explicit WinePane(const PaneRun& run);

  // Waits (bounded) for wine to end and for the pane to settle; the exit status.
  int WaitForExit();

  // The pane's rows, trailing blanks removed.
  std::vector<std::string> Rows() const { return pane_.Capture(); }
  // Every cell of every row with its colours.
  std::vector<std::vector<Cell>> Cells() const { return pane_.Cells(); }
  // The cursor: column and row from 0.
  std::pair<int, int> Cursor() const { return pane_.Cursor(); }

  std::string StandardError() const;
  std::string StandardOutputFile() const;

 private:
  testing_support::TmuxPane pane_;
};

}  // namespace wine_testing
