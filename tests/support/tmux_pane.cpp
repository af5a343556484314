/*
 * Runs a script in a tmux server of its own and reads back what the pane shows. The constructor
 * leaves the script in the pane's directory and starts a detached session on it; later calls reach
 * that server through Tmux and the same socket name, until the destructor ends it. The end of the
 * script's command is seen through the file `status`, the end of drawing by comparing captures.
 * Cells turns a capture with escape sequences into characters and the colours in force at each.
 */
#include "tests/support/tmux_pane.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/text.h"
#include "tests/support/wait.h"

namespace testing_support {
namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

// Applies the parameters of one SGR sequence to the current colours.
void ApplySgr(const std::string& parameters, Cell& colours) {
  std::vector<int> codes;
  std::istringstream in(parameters);
  for (std::string code; std::getline(in, code, ';');)
    codes.push_back(code.empty() ? 0 : std::stoi(code));
  // ESC [ m, with no parameters, resets like ESC [ 0 m.
  if (codes.empty()) codes.push_back(0);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      colours.foreground.clear();
      colours.background.clear();
    } else if (code == 39) {
      colours.foreground.clear();
    } else if (code == 49) {
      colours.background.clear();
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      colours.foreground = std::to_string(code);
    } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
      colours.background = std::to_string(code);
    } else if ((code == 38 || code == 48) && i + 1 < codes.size()) {
      // 256-colour and direct colour forms: keep them whole.
      const std::size_t count = codes[i + 1] == 5 ? 2 : 4;
      // For 38;5;208 `count` is 2 and the colour is "38;5;208"; a direct colour such as 38;2;1;2;3
      // takes 4 numbers after the 38.
      std::string colour = std::to_string(code);
      for (std::size_t k = 1; k <= count && i + k < codes.size(); ++k) {
        colour += ';';
        colour += std::to_string(codes[i + k]);
      }
      (code == 38 ? colours.foreground : colours.background) = colour;
      // Steps over the colour's own numbers, which would otherwise be read as codes: the 44 in
      // 38;5;44 would set the background.
      i += count;
    }
  }
}

std::string Picture(const std::vector<std::string>& rows) {
  std::string picture;
  for (const std::string& row : rows) picture += row + "\n";
  return picture;
}

}  // namespace

TmuxPane::TmuxPane(int columns, int rows, const std::string& script) {
  // The process id keeps test processes that run side by side apart, the counter the panes within
  // one process.
  static std::atomic<int> count{0};
  socket_ = "calc-pane-" + std::to_string(getpid()) + "-" + std::to_string(count++);
  // The temporary stream closes at the end of this statement, so the script is complete before
  // bash opens it. The sleep keeps the pane open for captures.
  std::ofstream(directory() / "pane.sh") << script << "\nexec sleep 3600\n";
  // Whoever started the tests may have left the hang-up and job-control
  // signals ignored, and bash cannot undo an ignore it started with.
  const ChildResult started =
      Tmux({"new-session", "-d", "-s", "pane", "-x", std::to_string(columns), "-y",
            std::to_string(rows), "-c", directory().string(), "env",
            "--default-signal=HUP,TTOU,TTIN", "bash", "--noprofile", "--norc", "pane.sh"});
  EXPECT_EQ(started.exit_status, 0) << "tmux new-session failed: " << started.error;
}

// Runs before `directory_` is destroyed, so the server is told to end while the directory object
// it was started from still exists.
TmuxPane::~TmuxPane() { Tmux({"kill-server"}); }

ChildResult TmuxPane::Tmux(const std::vector<std::string>& arguments) const {
  // -f /dev/null keeps the user's tmux configuration out, and -L picks this pane's server instead
  // of the default one.
  std::vector<std::string> argv = {CALC_TMUX, "-u", "-f", "/dev/null", "-L", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunChild(argv);
}

int TmuxPane::WaitForExit(std::chrono::milliseconds deadline) const {
  if (!WaitForFile(directory() / "status", deadline)) {
    ADD_FAILURE() << "the run did not end in time; the pane shows:\n" << Picture(Capture());
    return -1;
  }
  return std::stoi(ReadFile(directory() / "status"));
}

bool TmuxPane::WaitToSettle(std::chrono::milliseconds deadline) const {
  constexpr int kUnchangedPolls = 4;
  // With -e a change of colour alone counts as a change too, and -N keeps trailing spaces.
  std::vector<std::string> picture = Capture({"-e", "-N"});
  int unchanged = 0;
  const bool settled = WaitUntil(
      [&] {
        std::vector<std::string> next = Capture({"-e", "-N"});
        // A changed capture starts the count again. A picture that is still from the start passes
        // on the fourth poll, after three pauses of 50 ms.
        unchanged = next == picture ? unchanged + 1 : 0;
        picture = std::move(next);
        return unchanged >= kUnchangedPolls;
      },
      deadline, kPollInterval);
  if (!settled) ADD_FAILURE() << "the pane did not settle:\n" << Picture(picture);
  return settled;
}

std::vector<std::string> TmuxPane::Capture(const std::vector<std::string>& flags) const {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "pane"};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  return SplitLines(Tmux(arguments).output, "\n");
}

std::vector<std::vector<Cell>> TmuxPane::Cells() const {
  std::vector<std::vector<Cell>> rows;
  // Kept across rows: a colour set in one row holds in the next until a sequence changes it.
  Cell colours;
  for (const std::string& line : Capture({"-e", "-N"})) {
    std::vector<Cell>& row = rows.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find('m', i);
        if (end == std::string::npos) break;
        // For ESC [31m at `i` = 0, `end` is 4, and the two characters from 2 on are "31".
        ApplySgr(line.substr(i + 2, end - i - 2), colours);
        i = end + 1;
        continue;
      }
      const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(line[i]));
      row.push_back({line.substr(i, length), colours.foreground, colours.background});
      i += length;
    }
  }
  return rows;
}

std::pair<int, int> TmuxPane::Cursor() const {
  std::istringstream in(
      Tmux({"display-message", "-p", "-t", "pane", "#{cursor_x} #{cursor_y}"}).output);
  // If tmux prints nothing, the reads fail before storing a number and both stay -1.
  std::pair<int, int> cursor{-1, -1};
  in >> cursor.first >> cursor.second;
  return cursor;
}

std::string TmuxPane::Tty() const {
  std::string path = Tmux({"display-message", "-p", "-t", "pane", "#{pane_tty}"}).output;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

}  // namespace testing_support
