#pragma once
// A real terminal for the suites: a tmux server of its own with one pane of a
// chosen size, running a bash script in a fresh directory, and read back
// while the pane keeps its picture after the script.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace testing_support {

// One cell of the pane: its character (UTF-8) and the colours it is drawn in,
// as tmux reports them in SGR codes ("" for the pane's default colour).
struct Cell {
  std::string character;
  std::string foreground;
  std::string background;
};

class TmuxPane {
 public:
  // The last line a script ends its command with: the command's exit status
  // into the file `status`, renamed into place so it is never read half written.
  static constexpr const char* kRecordStatus = "echo $? >status.part && mv status.part status";

  // Starts bash on `script` in the pane, in the pane's own directory, with the
  // hang-up and job-control signals as a login shell has them. After the
  // script the pane stays open with its picture.
  TmuxPane(int columns, int rows, const std::string& script);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  const std::filesystem::path& directory() const { return directory_.path(); }

  // Waits (bounded) for the file `status`; the status it holds, or -1 and a
  // failure with the pane's picture when it did not come in time.
  int WaitForExit(std::chrono::milliseconds deadline = kDeadline) const;
  // Waits (bounded) until the picture has stopped changing, for programs that
  // go on drawing after their status; false and a failure when it did not.
  bool WaitToSettle(std::chrono::milliseconds deadline = kSettleDeadline) const;

  // The pane's rows, trailing blanks removed; `flags` add to capture-pane's.
  std::vector<std::string> Capture(const std::vector<std::string>& flags = {}) const;
  // Every cell of every row with its colours.
  std::vector<std::vector<Cell>> Cells() const;
  // The cursor: column and row from 0; -1 where tmux does not say.
  std::pair<int, int> Cursor() const;
  // The path of the pane's terminal device, for a test that acts on it.
  std::string Tty() const;

  // A tmux command on the pane's server.
  ChildResult Tmux(const std::vector<std::string>& arguments) const;

 private:
  std::string socket_;
  TemporaryDirectory directory_{"calc-pane"};
};

}  // namespace testing_support
