/*
 * Turns a PaneRun into a shell script, runs it in a TmuxPane and reads back the streams it sent to
 * files. The script and the readers share the names `stderr` and `stdout` in the pane's directory.
 * WaitForExit comes before reading, or files and picture may be unfinished.
 */
#include "tests/support/wine_pane.h"

#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/shell.h"
#include "tests/support/wait.h"

namespace wine_testing {
namespace {

using testing_support::ShellQuoted;

// The pane's script: earlier output, then wine, then the exit status.
std::string PaneScript(const PaneRun& run) {
  std::string script;
  if (run.prefill) {
    // Twice the rows is enough to scroll: 10 rows get 20 lines, leaving 12 to 20 above the blank
    // cursor row.
    script += "i=1; while [ $i -le " + std::to_string(2 * run.rows) +
              " ]; do echo \"earlier output $i\"; i=$((i+1)); done\n";
  }
  script += "LC_ALL=" + std::string(run.locale) + " LANG=" + run.locale;
  if (!run.native) script += " " + ShellQuoted(CALC_WINE);
  for (const std::string& argument : run.wine_arguments) script += " " + ShellQuoted(argument);
  if (!run.error_to_console) script += " 2>stderr";
  if (run.redirect_output) script += " >stdout";
  // The status line must follow the command directly, because $? holds only the last command's
  // status.
  return script + "\n" + testing_support::TmuxPane::kRecordStatus;
}

}  // namespace

std::string WindowsPathOf(const std::string& unix_path) {
  std::string path = "Z:" + std::filesystem::absolute(unix_path).string();
  for (char& c : path) {
    // "/tmp/a.exe" ends as "Z:\tmp\a.exe".
    if (c == '/') c = '\\';
  }
  return path;
}

WinePane::WinePane(const PaneRun& run) : pane_(run.columns, run.rows, PaneScript(run)) {}

int WinePane::WaitForExit() {
  const int status = pane_.WaitForExit(testing_support::kWineDeadline);
  // The console host draws on its own: the picture is final once it stops
  // changing.
  if (status >= 0) pane_.WaitToSettle();
  // A picture that does not settle fails the test but leaves this status unchanged.
  return status;
}

std::string WinePane::StandardError() const {
  return testing_support::ReadFile(pane_.directory() / "stderr");
}

std::string WinePane::StandardOutputFile() const {
  return testing_support::ReadFile(pane_.directory() / "stdout");
}

}  // namespace wine_testing
