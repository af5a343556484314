#include "tests/support/wine_pane.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/shell.h"

namespace wine_testing {
namespace {

using namespace std::chrono_literals;
using testing_support::ShellQuoted;

// Wine's first start in a fresh pane can take several seconds on a loaded machine.
constexpr auto kExitDeadline = 90s;
constexpr auto kSettleDeadline = 10s;

// The pane's script: earlier output, then wine, then the exit status.
std::string PaneScript(const PaneRun& run) {
  std::string script;
  if (run.prefill) {
    script += "i=1; while [ $i -le " + std::to_string(2 * run.rows) +
              " ]; do echo \"earlier output $i\"; i=$((i+1)); done\n";
  }
  script += "LC_ALL=" + std::string(run.locale) + " LANG=" + run.locale;
  if (!run.native) script += " " + ShellQuoted(CALC_WINE);
  for (const std::string& argument : run.wine_arguments) script += " " + ShellQuoted(argument);
  if (!run.error_to_console) script += " 2>stderr";
  if (run.redirect_output) script += " >stdout";
  return script + "\n" + testing_support::TmuxPane::kRecordStatus;
}

// The suites run in the wine prefix that CTest boots for them; without one,
// wine would create and boot the user's own.
class WinePrefixRequired : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "run the wine suites through ctest";
  }
};

[[maybe_unused]] testing::Environment* const wine_prefix_required =
    testing::AddGlobalTestEnvironment(new WinePrefixRequired);

}  // namespace

std::string WindowsBuildFile(const std::string& relative_path) {
  return std::string(CALC_WINDOWS_BUILD_DIR) + "/" + relative_path;
}

std::string WindowsPathOf(const std::string& unix_path) {
  std::string path = "Z:" + std::filesystem::absolute(unix_path).string();
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

WinePane::WinePane(const PaneRun& run) : pane_(run.columns, run.rows, PaneScript(run)) {}

int WinePane::WaitForExit() {
  const int status = pane_.WaitForExit(kExitDeadline);
  // The console host draws on its own: the picture is final once it stops
  // changing.
  if (status >= 0) pane_.WaitToSettle(kSettleDeadline);
  return status;
}

std::string WinePane::StandardError() const {
  return testing_support::ReadFile(pane_.directory() / "stderr");
}

std::string WinePane::StandardOutputFile() const {
  return testing_support::ReadFile(pane_.directory() / "stdout");
}

std::string FunctionAt(const std::string& executable, std::uint32_t address) {
  // The nearest defined code symbol at or below the address.
  std::istringstream symbols(testing_support::CommandOutput(
      std::string(CALC_MINGW_NM) + " -C -n --defined-only " + ShellQuoted(executable)));
  std::string best;
  for (std::string line; std::getline(symbols, line);) {
    std::istringstream fields(line);
    std::string value;
    std::string type;
    if (!(fields >> value >> type) || (type != "T" && type != "t")) continue;
    if (std::stoul(value, nullptr, 16) > address) break;
    std::getline(fields >> std::ws, best);
  }
  return best;
}

}  // namespace wine_testing
