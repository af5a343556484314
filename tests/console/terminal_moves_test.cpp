// Which terminal types the program clears with blanks, against the terminal
// database of this machine.

#include "console/terminal_moves_linux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/shell.h"

namespace console {
namespace {

// Whether infocmp gives the type bce; false when it knows no such type.
bool TerminfoHasBce(const std::string& term, bool& known) {
  int status = -1;
  const std::string entry = testing_support::CommandOutput(
      "infocmp -1 " + testing_support::ShellQuoted(term) + " 2>/dev/null", &status);
  known = status == 0;
  return entry.find("\n\tbce,") != std::string::npos;
}

// Every GNU screen type the machine's database has: the program must agree
// with its bce, without a terminfo library of its own.
TEST(ColourEraseTest, AgreesWithTerminfoForEveryScreenType) {
  std::set<std::string> types;
  for (const char* folder : {"/lib/terminfo/s", "/usr/share/terminfo/s", "/etc/terminfo/s"}) {
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
      const std::string name = file.path().filename().string();
      if (name.starts_with("screen")) types.insert(name);
    }
  }
  if (types.empty() || std::system("infocmp -V > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no terminfo entries of screen, or no infocmp";
  }
  for (const std::string& term : types) {
    bool known = false;
    const bool bce = TerminfoHasBce(term, known);
    if (known) {
      EXPECT_EQ(ErasesInCurrentColours(term.c_str()), bce) << term;
    }
  }
}

// The other terminals keep the erase: those whose entries have bce, and
// those that show the current colours in erased cells all the same.
TEST(ColourEraseTest, OtherTerminalsKeepTheErase) {
  for (const char* term : {"xterm-256color", "xterm", "tmux-256color", "tmux", "linux",
                           "rxvt-unicode-256color", "vt100", "dumb"}) {
    EXPECT_TRUE(ErasesInCurrentColours(term)) << term;
  }
  EXPECT_TRUE(ErasesInCurrentColours(nullptr));
}

}  // namespace
}  // namespace console
