/*
 * Runs a program in a private tmux pane, under wine unless the run is native, and reads back what
 * it showed. The constructor writes a shell script into a fresh temporary directory and starts it
 * detached. WaitForExit polls for the status file the script leaves there, then for a picture that
 * has stopped changing. The readers ask the live tmux server or read the redirected streams from
 * that directory without waiting themselves, so a final result needs WaitForExit first. FunctionAt
 * is separate and resolves an address through the executable's symbol table.
 */
#include "tests/windows/wine_pane.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/runtime/child_process.h"

namespace wine_testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Wine's first start in a fresh pane can take several seconds on a loaded machine.
constexpr auto kExitDeadline = 90s;
constexpr auto kSettleDeadline = 10s;
constexpr auto kPollInterval = 50ms;

// Single-quotes a word for the shell. An inner quote closes the string, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
  return testing_support::SplitLines(text, "\n");
}

// The byte count of the UTF-8 sequence that `lead` opens.
std::size_t SequenceLength(unsigned char lead) {
  // The tests must run from the highest bound down, since a four-byte lead also passes the lower
  // ones; 0xE2 stops at the second and gives 3.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Applies the parameters of one SGR sequence to the current colours.
void ApplySgr(const std::string& parameters, Cell& colours) {
  std::vector<int> codes;
  std::istringstream in(parameters);
  // An empty parameter counts as 0, and so does an empty list below: a bare ESC[m is a full reset.
  for (std::string code; std::getline(in, code, ';');)
    codes.push_back(code.empty() ? 0 : std::stoi(code));
  if (codes.empty()) codes.push_back(0);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      // An empty string stands for the default colour.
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
      std::string colour = std::to_string(code);
      for (std::size_t k = 1; k <= count && i + k < codes.size(); ++k) {
        colour += ";" + std::to_string(codes[i + k]);
      }
      (code == 38 ? colours.foreground : colours.background) = colour;
      // Skips the consumed parameters; otherwise the 31 in 38;5;31 would be applied as a
      // foreground code of its own.
      i += count;
    }
  }
}

// The suites run in the wine prefix that CTest boots for them; without one,
// wine would create and boot the user's own.
class WinePrefixRequired : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "run the wine suites through ctest";
  }
};

// Registration happens during static initialisation, before the tests run, and googletest takes
// ownership of the object.
[[maybe_unused]] testing::Environment* const wine_prefix_required =
    testing::AddGlobalTestEnvironment(new WinePrefixRequired);

}  // namespace

std::string WindowsBuildFile(const std::string& relative_path) {
  return std::string(CALC_WINDOWS_BUILD_DIR) + "/" + relative_path;
}

// Wine maps drive Z: to the Unix root by default, so /tmp/a.txt becomes Z:\tmp\a.txt. A relative
// path is resolved against the current directory first.
std::string WindowsPathOf(const std::string& unix_path) {
  std::string path = "Z:" + std::filesystem::absolute(unix_path).string();
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

WinePane::WinePane(const PaneRun& run) {
  // The process id separates parallel test processes and the counter separates panes within one,
  // so no two live panes share a tmux server.
  static std::atomic<int> count{0};
  socket_ = "calc-wine-" + std::to_string(getpid()) + "-" + std::to_string(count++);
  std::string directory_template =
      (std::filesystem::temp_directory_path() / "calc-wine-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the path is valid for directory_ only after
  // this call.
  if (mkdtemp(directory_template.data()) == nullptr) throw std::runtime_error("mkdtemp");
  directory_ = directory_template;

  // The pane runs a small script: earlier output, then wine, then the exit
  // status into a file (renamed into place, so it is never read half
  // written), and the pane stays open with its picture.
  std::string script = "cd " + Quoted(directory_) + "\n";
  // Twice the pane's height in lines, 24 for 12 rows, fills the screen and scrolls it before the
  // program starts.
  if (run.prefill) {
    script += "i=1; while [ $i -le " + std::to_string(2 * run.rows) +
              " ]; do echo \"earlier output $i\"; i=$((i+1)); done\n";
  }
  script += "LC_ALL=" + std::string(run.locale) + " LANG=" + run.locale;
  // In a native run the first argument is itself the command.
  if (!run.native) script += " " + Quoted(CALC_WINE);
  for (const std::string& argument : run.wine_arguments) script += " " + Quoted(argument);
  if (!run.error_to_console) script += " 2>stderr";
  if (run.redirect_output) script += " >stdout";
  // The status must be taken directly after the program's line, because the next command
  // overwrites $?.
  script += "\necho $? >status.part && mv status.part status\nexec sleep 3600\n";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before tmux starts it.
  std::ofstream(directory_ + "/pane.sh") << script;

  // Quoted twice because two shells parse it: the one that runs tmux and the one tmux starts for
  // the pane.
  Tmux("new-session -d -s calc -x " + std::to_string(run.columns) + " -y " +
       std::to_string(run.rows) + " " + Quoted("bash " + Quoted(directory_ + "/pane.sh")));
}

// The server goes first, ending the script that works in the directory. Removal errors are
// swallowed so that the destructor does not throw.
WinePane::~WinePane() {
  Tmux("kill-server");
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

// The pane's own socket keeps kill-server away from other sessions, and the null configuration
// keeps user settings out. Error messages come back mixed into the returned text.
std::string WinePane::Tmux(const std::string& arguments) const {
  return testing_support::CommandOutput(std::string(CALC_TMUX) + " -u -f /dev/null -L " + socket_ +
                                        " " + arguments + " 2>&1");
}

// Returns the program's exit status, or -1 after a recorded failure if the deadline passes. A
// picture that never settles also records a failure, but the status is still returned.
int WinePane::WaitForExit() {
  const std::string status_file = directory_ + "/status";
  const auto exit_deadline = Clock::now() + kExitDeadline;
  while (!std::filesystem::exists(status_file)) {
    if (Clock::now() > exit_deadline) {
      ADD_FAILURE() << "wine did not end in time; the pane shows:\n"
                    << Tmux("capture-pane -p -t calc");
      return -1;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // The console host draws on its own: the picture is final once it stops
  // changing.
  const auto settle_deadline = Clock::now() + kSettleDeadline;
  constexpr int kUnchangedPolls = 4;
  std::string picture = Tmux("capture-pane -p -e -N -t calc");
  int unchanged = 0;
  while (unchanged < kUnchangedPolls && Clock::now() < settle_deadline) {
    std::this_thread::sleep_for(kPollInterval);
    std::string next = Tmux("capture-pane -p -e -N -t calc");
    // Any change restarts the count, so the picture must hold for four polls in a row, about 200
    // ms.
    unchanged = next == picture ? unchanged + 1 : 0;
    picture = std::move(next);
  }
  if (unchanged < kUnchangedPolls) ADD_FAILURE() << "the pane did not settle:\n" << picture;
  return std::stoi(ReadFile(status_file));
}

// Without -N tmux drops trailing spaces, so a blank row comes back as an empty string.
std::vector<std::string> WinePane::Rows() const { return Lines(Tmux("capture-pane -p -t calc")); }

std::vector<std::vector<Cell>> WinePane::Cells() const {
  std::vector<std::vector<Cell>> rows;
  // Declared outside the row loop because colours set on one row stay in force on the next until a
  // sequence changes them.
  Cell colours;
  for (const std::string& line : Lines(Tmux("capture-pane -p -e -N -t calc"))) {
    std::vector<Cell>& row = rows.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find('m', i);
        if (end == std::string::npos) break;
        ApplySgr(line.substr(i + 2, end - i - 2), colours);
        i = end + 1;
        continue;
      }
      const std::size_t length = SequenceLength(static_cast<unsigned char>(line[i]));
      row.push_back({line.substr(i, length), colours.foreground, colours.background});
      i += length;
    }
  }
  return rows;
}

// Column first, then row, both counted from zero.
std::pair<int, int> WinePane::Cursor() const {
  std::istringstream in(Tmux("display-message -p -t calc '#{cursor_x} #{cursor_y}'"));
  std::pair<int, int> cursor{-1, -1};
  in >> cursor.first >> cursor.second;
  return cursor;
}

std::string WinePane::StandardError() const { return ReadFile(directory_ + "/stderr"); }

std::string WinePane::StandardOutputFile() const { return ReadFile(directory_ + "/stdout"); }

// Returns an empty string when no code symbol lies at or below the address.
std::string FunctionAt(const std::string& executable, std::uint32_t address) {
  // The nearest defined code symbol at or below the address.
  std::istringstream symbols(testing_support::CommandOutput(
      std::string(CALC_MINGW_NM) + " -C -n --defined-only " + Quoted(executable)));
  std::string best;
  for (std::string line; std::getline(symbols, line);) {
    std::istringstream fields(line);
    std::string value;
    std::string type;
    if (!(fields >> value >> type) || (type != "T" && type != "t")) continue;
    // The -n option sorts by address, so the first symbol above ends the search: with symbols at
    // 0x401000 and 0x401050, address 0x401020 yields the first.
    if (std::stoul(value, nullptr, 16) > address) break;
    // Takes the rest of the line, since demangled C++ names can contain spaces.
    std::getline(fields >> std::ws, best);
  }
  return best;
}

}  // namespace wine_testing
