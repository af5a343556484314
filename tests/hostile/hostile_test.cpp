// calc-report where its surroundings work against it: standard streams closed
// or failing, a terminal that hangs up, signals and signal keys in the middle
// of a run, tiny windows, terminals that are dumb or unnamed, and character
// sets other than UTF-8. Each run is bounded in time, must leave the
// terminal's modes as they were, and ends with the program's status or by the
// signal it was sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/expected_report.h"
#include "tests/support/terminal_output.h"
#include "tests/support/terminal_session.h"

namespace hostile {
namespace {

using expected::kLabelCp1251;
using expected::kLabelGb18030;
using expected::kLabelIso8859_5;
using expected::kLabelKoi8r;
using expected::kLabelLatin1;
using expected::kLabelUtf8;
using testing_support::ExpectOnlyCursorAndEraseControls;
using testing_support::Outcome;
using testing_support::SessionOptions;
using testing_support::Stream;
using testing_support::TerminalRun;
using testing_support::TerminalSession;
const std::string& kRest1 = expected::kLineRest1;
const std::string& kRest2 = expected::kLineRest2;

// A whole run, with no stop on the way.
TerminalRun RunToEnd(const SessionOptions& options) {
  return testing_support::RunOnTerminal(CALC_REPORT_PATH, options);
}

void ExpectNormalEnd(const TerminalRun& run) {
  EXPECT_FALSE(run.outcome.hung);
  EXPECT_TRUE(run.outcome.exited) << "ended by signal " << run.outcome.signal;
  EXPECT_EQ(run.outcome.exit_status, 0);
  EXPECT_EQ(run.modes_after, run.modes_before);
}

// --- standard output and standard error ------------------------------------

struct StreamCase {
  const char* name;
  Stream input;
  Stream output;
  Stream error;
  bool shows_lines;  // standard output is the terminal
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class StandardStreamsTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StandardStreamsTest, EndsWithStatusZeroAndTheTerminalAsItWas) {
  const StreamCase& c = GetParam();
  const TerminalRun run = RunToEnd({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"},
                                    .input = c.input,
                                    .output = c.output,
                                    .error = c.error});
  ExpectNormalEnd(run);
  if (c.shows_lines) {
    EXPECT_NE(run.outcome.received.find(kLabelUtf8 + kRest1), std::string::npos);
    EXPECT_NE(run.outcome.received.find(kLabelUtf8 + kRest2), std::string::npos);
  } else {
    EXPECT_EQ(run.outcome.received, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StandardStreamsTest,
    testing::Values(
        StreamCase{"OutputAndErrorClosed", Stream::kTerminal, Stream::kClosed, Stream::kClosed,
                   false},
        StreamCase{"OutputClosed", Stream::kTerminal, Stream::kClosed, Stream::kTerminal, false},
        StreamCase{"OutputFull", Stream::kTerminal, Stream::kFull, Stream::kTerminal, false},
        StreamCase{"ErrorFull", Stream::kTerminal, Stream::kTerminal, Stream::kFull, true},
        StreamCase{"ErrorClosed", Stream::kTerminal, Stream::kTerminal, Stream::kClosed, true},
        StreamCase{"InputClosed", Stream::kClosed, Stream::kTerminal, Stream::kTerminal, true},
        StreamCase{"InputFull", Stream::kFull, Stream::kTerminal, Stream::kTerminal, true},
        StreamCase{"AllClosed", Stream::kClosed, Stream::kClosed, Stream::kClosed, false}),
    [](const testing::TestParamInfo<StreamCase>& test) { return std::string(test.param.name); });

// --- the terminal's kind and character set ---------------------------------

struct EnvironmentCase {
  const char* name;
  std::vector<std::string> environment;
  std::string label;  // how the first line's label reaches the terminal
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class EnvironmentTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(EnvironmentTest, ShowsTheLineInTheTerminalsSetAndLeavesItsModes) {
  const TerminalRun run = RunToEnd({.environment = GetParam().environment});
  ExpectNormalEnd(run);
  ExpectOnlyCursorAndEraseControls(run.outcome.received);
  EXPECT_NE(run.outcome.received.find(GetParam().label + kRest1), std::string::npos)
      << run.outcome.received;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, EnvironmentTest,
    testing::Values(
        EnvironmentCase{"Utf8", {"TERM=xterm", "LC_ALL=C.UTF-8"}, kLabelUtf8},
        EnvironmentCase{"TermUnset", {"LC_ALL=C.UTF-8"}, kLabelUtf8},
        EnvironmentCase{"TermDumb", {"TERM=dumb", "LC_ALL=C.UTF-8"}, kLabelUtf8},
        EnvironmentCase{"NothingSet", {}, "????"},
        EnvironmentCase{"LangUnsetTermSet", {"TERM=xterm"}, "????"},
        EnvironmentCase{"Koi8r", {"TERM=xterm", "LANG=ru_RU.KOI8-R"}, kLabelKoi8r},
        // Set names match as the C library matches them: case, '-' and '_' aside.
        EnvironmentCase{"Koi8rWithUnderscore", {"TERM=xterm", "LANG=ru_RU.KOI8_R"}, kLabelKoi8r},
        EnvironmentCase{"Utf8WithUnderscore", {"TERM=xterm", "LC_ALL=C.utf_8"}, kLabelUtf8},
        EnvironmentCase{"Gb18030", {"TERM=xterm", "LC_ALL=zh_CN.gb18030"}, kLabelGb18030},
        EnvironmentCase{"Cp1251", {"TERM=xterm", "LANG=ru_RU.CP1251"}, kLabelCp1251},
        EnvironmentCase{"Iso8859_5", {"TERM=xterm", "LC_CTYPE=ru_RU.ISO-8859-5"}, kLabelIso8859_5},
        EnvironmentCase{"Latin1", {"TERM=xterm", "LANG=de_DE.ISO-8859-1"}, kLabelLatin1},
        EnvironmentCase{"Latin1ByLcCtype",
                        {"TERM=xterm", "LC_CTYPE=de_DE.ISO-8859-1", "LANG=C.UTF-8"},
                        kLabelLatin1},
        EnvironmentCase{"CLocale", {"TERM=xterm", "LC_ALL=C", "LANG=C.UTF-8"}, "????"},
        EnvironmentCase{"UnknownSet", {"TERM=xterm", "LANG=xx_XX.NO-SUCH-SET"}, "????"},
        // Sets that do not keep ASCII as it is count as ASCII.
        EnvironmentCase{"Utf16", {"TERM=xterm", "LANG=C.UTF-16"}, "????"},
        EnvironmentCase{"Utf32", {"TERM=xterm", "LC_ALL=C.UTF-32"}, "????"},
        EnvironmentCase{"Utf7", {"TERM=xterm", "LC_CTYPE=C.UTF-7"}, "????"}),
    [](const testing::TestParamInfo<EnvironmentCase>& test) {
      return std::string(test.param.name);
    });

// --- character sets without the C library's conversion modules -------------

struct ModulesHiddenCase {
  const char* name;
  const char* locale;
  std::string label;
};

void PrintTo(const ModulesHiddenCase& c, std::ostream* os) { *os << c.name; }

class ModulesHiddenTest : public testing::TestWithParam<ModulesHiddenCase> {};

// The program converts with its own tables: with the conversion modules'
// folder empty the label still comes in the terminal's set, and at its first
// write the program has mapped no conversion module (a static program no
// shared object at all; the C library's modules would bring libc.so.6).
TEST_P(ModulesHiddenTest, ShowsTheLabelAndMapsNoConversionModule) {
  const ModulesHiddenCase& c = GetParam();
  TerminalSession session({.environment = {"TERM=xterm", std::string("LANG=") + c.locale},
                           .hidden_folders = {CALC_CONVERSION_MODULES_FOLDER}});
  const std::string modes_before = session.Modes();
  ASSERT_TRUE(session.Start(CALC_REPORT_PATH));
  ASSERT_TRUE(session.RunToFirstOutput());
  const std::vector<std::string> mapped = session.MappedFiles();
  // The map was read: the program itself is in it.
  EXPECT_NE(std::find(mapped.begin(), mapped.end(), CALC_REPORT_PATH), mapped.end());
  for (const std::string& file : mapped) {
    EXPECT_EQ(file.find("gconv"), std::string::npos) << file;
    if (CALC_REPORT_STATIC) {
      EXPECT_EQ(file.find(".so"), std::string::npos) << file;
    }
  }
  const Outcome outcome = session.Finish();
  EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(session.Modes(), modes_before);
  EXPECT_NE(outcome.received.find(c.label + kRest1), std::string::npos) << outcome.received;
  EXPECT_NE(outcome.received.find(c.label + kRest2), std::string::npos) << outcome.received;
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, ModulesHiddenTest,
    testing::Values(ModulesHiddenCase{"Koi8r", "ru_RU.KOI8-R", kLabelKoi8r},
                    ModulesHiddenCase{"Cp1251", "ru_RU.CP1251", kLabelCp1251},
                    ModulesHiddenCase{"Iso8859_5", "ru_RU.ISO-8859-5", kLabelIso8859_5},
                    ModulesHiddenCase{"Gb18030", "zh_CN.GB18030", kLabelGb18030}),
    [](const testing::TestParamInfo<ModulesHiddenCase>& test) {
      return std::string(test.param.name);
    });

// --- a one-cell window ------------------------------------------------------

// Every cursor placement the terminal receives, as "row;column".
std::vector<std::string> CursorPlacements(const std::string& bytes) {
  std::vector<std::string> placements;
  for (std::size_t at = bytes.find("\x1B["); at != std::string::npos;
       at = bytes.find("\x1B[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && (bytes[end] == 'H' || bytes[end] == 'f')) {
      placements.push_back(bytes.substr(at + 2, end - at - 2));
    }
  }
  return placements;
}

// The text without its control sequences and control bytes.
std::string WithoutControls(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, 2, "\x1B[") == 0) {
      i = bytes.find_first_not_of("0123456789;", i + 2);
      if (i == std::string::npos) break;
    } else if (static_cast<unsigned char>(bytes[i]) >= 0x20) {
      text += bytes[i];
    }
  }
  return text;
}

TEST(OneCellWindowTest, EndsWithStatusZeroPlacingTheCursorOnlyInTheCell) {
  const TerminalRun run =
      RunToEnd({.columns = 1, .rows = 1, .environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}});
  ExpectNormalEnd(run);
  for (const std::string& placement : CursorPlacements(run.outcome.received)) {
    EXPECT_TRUE(placement.empty() || placement == "1" || placement == "1;1")
        << "cursor placed at " << placement;
  }
  // Both lines pass through the cell, one character at a time.
  const std::string shown = WithoutControls(run.outcome.received);
  const std::size_t first = shown.find(kLabelUtf8 + kRest1);
  EXPECT_NE(first, std::string::npos) << shown;
  EXPECT_NE(shown.find(kLabelUtf8 + kRest2, first), std::string::npos) << shown;
}

// --- signals and signal keys in the middle of a run ---------------------------

// The run ended by `signal`, or normally with status 0 where that is 0.
void ExpectEndedBy(const Outcome& outcome, int signal) {
  EXPECT_FALSE(outcome.hung);
  if (signal == 0) {
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.exit_status, 0);
  } else {
    EXPECT_FALSE(outcome.exited) << "exited with status " << outcome.exit_status;
    EXPECT_EQ(outcome.signal, signal);
  }
}

struct InterruptionCase {
  const char* name;
  int signal;        // sent to the program, or 0
  std::string keys;  // typed on the terminal, or ""
  int ended_by;      // the signal that ends the run, 0 for a normal end
};

void PrintTo(const InterruptionCase& c, std::ostream* os) { *os << c.name; }

class InterruptionTest : public testing::TestWithParam<InterruptionCase> {};

// The program is held just before its first write to the terminal: started
// up, with the terminal's signal keys off.
TEST_P(InterruptionTest, EndsAsTheSignalSaysAndRestoresTheTerminalsModes) {
  const InterruptionCase& c = GetParam();
  TerminalSession session({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}});
  const std::string modes_before = session.Modes();
  ASSERT_TRUE(session.Start(CALC_REPORT_PATH));
  ASSERT_TRUE(session.RunToFirstOutput());
  EXPECT_FALSE(session.SignalKeysOn()) << "a running program leaves Ctrl+C to the input";
  if (c.signal != 0) session.Signal(c.signal);
  if (!c.keys.empty()) session.TypeLine(c.keys);
  ExpectEndedBy(session.Finish(), c.ended_by);
  EXPECT_EQ(session.Modes(), modes_before);
}

INSTANTIATE_TEST_SUITE_P(Interruptions, InterruptionTest,
                         testing::Values(InterruptionCase{"Sigterm", SIGTERM, "", SIGTERM},
                                         InterruptionCase{"Sighup", SIGHUP, "", SIGHUP},
                                         InterruptionCase{"CtrlC", 0, "\x03", 0},
                                         InterruptionCase{"CtrlBackslash", 0, "\x1C", 0}),
                         [](const testing::TestParamInfo<InterruptionCase>& test) {
                           return std::string(test.param.name);
                         });

// --- the terminal hung up ------------------------------------------------------

struct HangUpCase {
  const char* name;
  bool while_running;  // at the first write; otherwise before the program starts
  bool hangup_ignored;
  int ended_by;  // the signal that ends the run, 0 for a normal end
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class HangUpTest : public testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpTest, EndsWithoutHanging) {
  const HangUpCase& c = GetParam();
  TerminalSession session(
      {.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}, .hangup_ignored = c.hangup_ignored});
  ASSERT_TRUE(session.Start(CALC_REPORT_PATH));
  if (c.while_running) {
    ASSERT_TRUE(session.RunToFirstOutput());
  }
  session.HangUp();
  ExpectEndedBy(session.Finish(), c.ended_by);
}

INSTANTIATE_TEST_SUITE_P(HangUps, HangUpTest,
                         testing::Values(HangUpCase{"WhileRunning", true, false, SIGHUP},
                                         HangUpCase{"WhileRunningUnderNohup", true, true, 0},
                                         HangUpCase{"BeforeTheStartUnderNohup", false, true, 0}),
                         [](const testing::TestParamInfo<HangUpCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace hostile
