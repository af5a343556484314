// calc-report's raw output to a terminal, recorded through a pseudo-terminal:
// what it sends (never a colour, a scrollback erase or a raw control byte)
// and how each locale's character set shows the label.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "support.h"

namespace e2e {
namespace {

struct Recording {
  std::string bytes;
  int status = -1;
};

// Runs calc-report on a fresh terminal of the size with only `environment`.
Recording RecordRun(int columns, int rows, std::vector<std::string> environment) {
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child < 0) {
    ADD_FAILURE() << "forkpty failed";
    return {};
  }
  if (child == 0) {
    std::vector<char*> env;
    env.reserve(environment.size() + 1);
    for (std::string& variable : environment) {
      env.push_back(variable.data());
    }
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(CALC_REPORT_PATH), nullptr};
    execve(CALC_REPORT_PATH, argv, env.data());
    _exit(127);
  }
  Recording recording;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;  // EIO once the program has closed its side
    }
    recording.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  recording.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return recording;
}

// What may pass besides text: CSI sequences that move or erase, CR, LF, BS.
void ExpectOnlyCursorAndEraseControls(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B) {
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '[') << "an escape that is not a CSI at " << i;
      std::size_t end = i + 2;
      while (end < bytes.size() &&
             (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
        ++end;
      }
      ASSERT_LT(end, bytes.size());
      const std::string sequence = bytes.substr(i, end + 1 - i);
      EXPECT_NE(std::string("HJKX").find(bytes[end]), std::string::npos)
          << "sequence " << sequence.substr(1) << " is neither a move nor an erase";
      EXPECT_NE(sequence, "\x1B[3J") << "the scrollback must stay";
      i = end;
    } else if (byte < 0x20 || byte == 0x7F) {
      EXPECT_TRUE(byte == '\r' || byte == '\n' || byte == '\b')
          << "raw control byte " << static_cast<int>(byte) << " at " << i;
    }
  }
}

class CapableTerminalTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CapableTerminalTest, NormalRunSendsOnlyTextMovesAndOneScreenErase) {
  std::vector<std::string> environment = GetParam();
  environment.emplace_back("LC_ALL=C.UTF-8");
  const Recording run = RecordRun(80, 25, environment);
  EXPECT_EQ(run.status, 0);
  ExpectOnlyCursorAndEraseControls(run.bytes);
  const std::size_t first = run.bytes.find(kLine1);
  ASSERT_NE(first, std::string::npos);
  // The screen is erased once, before anything is written.
  EXPECT_LT(run.bytes.find("\x1B[2J"), first);
  std::size_t erases = 0;
  for (auto at = run.bytes.find("\x1B[2J"); at != std::string::npos;
       at = run.bytes.find("\x1B[2J", at + 1)) {
    ++erases;
  }
  EXPECT_EQ(erases, 1u);
  EXPECT_NE(run.bytes.find(kLine2, first), std::string::npos);
}

// A terminal that does not say what it is counts as one that places its cursor.
INSTANTIATE_TEST_SUITE_P(Terms, CapableTerminalTest,
                         testing::Values(std::vector<std::string>{"TERM=xterm-256color"},
                                         std::vector<std::string>{}));

// A terminal that reports no size counts as 80x24. Of that, the report's
// 60-cell lines show only that the window is wider than a line: neither wraps.
TEST(PtyOutputTest, ZeroSizeGivesAWindowWiderThanALine) {
  const Recording run = RecordRun(0, 0, {"TERM=xterm", "LC_ALL=C.UTF-8"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.bytes.find(kLine1 + "\r\r\n" + kLine2 + "\r\r\n"), std::string::npos) << run.bytes;
}

TEST(PtyOutputTest, DumbTerminalGetsNoSequenceAtAll) {
  const Recording run = RecordRun(80, 25, {"TERM=dumb", "LC_ALL=C.UTF-8"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.bytes.find('\x1B'), std::string::npos);
  ExpectOnlyCursorAndEraseControls(run.bytes);
  // The tty turns each LF into CR LF on its way out.
  EXPECT_NE(run.bytes.find(kLine1 + "\r\r\n" + kLine2 + "\r\r\n"), std::string::npos) << run.bytes;
}

using expected::kLabelKoi8r;
using expected::kLabelLatin1;

struct LocaleCase {
  const char* name;
  std::vector<std::string> locale;
  std::string label;
};

// Test listings show the case by its name.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class PtyLocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(PtyLocaleTest, ShowsTheLabelInTheTerminalsCharacterSet) {
  std::vector<std::string> environment = GetParam().locale;
  environment.emplace_back("TERM=xterm");
  const Recording run = RecordRun(80, 25, environment);
  EXPECT_EQ(run.status, 0);
  ExpectOnlyCursorAndEraseControls(run.bytes);
  const std::string rest = " : x = 1.5 , y = 2.2 , Q = 1.267 , Z = 2.033 , U = 3.700";
  EXPECT_NE(run.bytes.find(GetParam().label + rest), std::string::npos) << run.bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, PtyLocaleTest,
    testing::Values(
        LocaleCase{"Utf8", {"LC_ALL=C.UTF-8"}, kLabel},
        LocaleCase{"Koi8r", {"LANG=ru_RU.KOI8-R"}, kLabelKoi8r},
        LocaleCase{"Latin1ByLcCtype", {"LC_CTYPE=de_DE.ISO-8859-1", "LANG=C.UTF-8"}, kLabelLatin1},
        LocaleCase{"CLocale", {"LC_ALL=C", "LANG=C.UTF-8"}, "????"},
        LocaleCase{"NoLocale", {}, "????"},
        // Sets that do not keep ASCII as it is count as ASCII.
        LocaleCase{"Utf16", {"LANG=C.UTF-16"}, "????"},
        LocaleCase{"Utf32", {"LC_ALL=C.UTF-32"}, "????"},
        LocaleCase{"Utf7", {"LC_CTYPE=C.UTF-7"}, "????"}),
    [](const testing::TestParamInfo<LocaleCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace e2e
