// calc-report where its surroundings work against it: standard streams closed
// or failing, a terminal that hangs up or holds its output up, signals, signal
// keys and typed keys in the middle of a run, tiny windows, terminals that are
// dumb or unnamed, and character sets other than UTF-8. Each run is bounded in
// time, must leave the terminal's modes as they were, and ends with the
// program's status or by the signal it was sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/expected_report.h"
#include "tests/support/probe.h"
#include "tests/support/terminal_model.h"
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

// Starts the program and holds it in its first write to the terminal, which
// has stopped taking output: started up, the terminal's modes changed.
bool HoldInFirstWrite(TerminalSession& session) {
  if (!session.Start(CALC_REPORT_PATH) || !session.RunToFirstOutput()) return false;
  EXPECT_FALSE(session.SignalKeysOn()) << "a running program leaves Ctrl+C to the input";
  session.StopOutput();
  session.Release();
  return session.WaitUntilAsleep();
}

class EndingSignalTest : public testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, InTheFirstWriteEndsByThatSignalWithTheModesAsFound) {
  TerminalSession session({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}});
  const std::string modes_before = session.Modes();
  ASSERT_TRUE(HoldInFirstWrite(session));
  session.Signal(GetParam());
  ExpectEndedBy(session.Finish(), GetParam());
  EXPECT_EQ(session.Modes(), modes_before);
}

// Every signal whose default action ends the process, sent from outside (a
// SIGFPE so sent is no floating-point fault of the run).
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                         SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL,
                                         SIGPWR, SIGSYS, SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGILL,
                                         SIGFPE),
                         [](const testing::TestParamInfo<int>& test) {
                           return std::string("Sig") + sigabbrev_np(test.param);
                         });

// The second comes while the first one's handler may still be putting the
// modes back: the runs space the two from none to a few tens of microseconds,
// across the time the program takes to wake and start its handler.
TEST(TwoSigtermsTest, CloseTogetherAlwaysLeaveTheModesAsFound) {
  constexpr int kRuns = 300;
  constexpr int kLongestGapMicroseconds = 60;
  for (int run = 0; run < kRuns; ++run) {
    TerminalSession session({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}});
    const std::string modes_before = session.Modes();
    ASSERT_TRUE(HoldInFirstWrite(session)) << "run " << run;
    const auto gap = std::chrono::microseconds(run % (kLongestGapMicroseconds + 1));
    session.Signal(SIGTERM);
    for (const auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < gap;) {
    }
    session.Signal(SIGTERM);
    const Outcome outcome = session.Finish();
    ASSERT_FALSE(outcome.exited) << "run " << run;
    ASSERT_EQ(outcome.signal, SIGTERM) << "run " << run;
    ASSERT_EQ(session.Modes(), modes_before) << "run " << run << ", " << gap.count() << " µs apart";
  }
}

// A shell that takes the terminal while the program is stopped can move the
// cursor: after SIGCONT the next line is placed, not written where the
// program last left the cursor.
TEST(ContinuedTest, PlacesTheNextLineAndEndsWithTheModesAsFound) {
  TerminalSession session({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}});
  const std::string modes_before = session.Modes();
  ASSERT_TRUE(HoldInFirstWrite(session));
  session.Signal(SIGCONT);
  session.ResumeOutput();
  const Outcome outcome = session.Finish();
  ExpectEndedBy(outcome, 0);
  EXPECT_EQ(session.Modes(), modes_before);
  // Whether the erase went out before the continue or again after it, the
  // screen shows the lines from the top-left.
  testing_support::TerminalModel screen(80, 25, true);
  screen.Feed(outcome.received);
  EXPECT_EQ(screen.Row(0), kLabelUtf8 + kRest1) << outcome.received;
  EXPECT_EQ(screen.Row(1), kLabelUtf8 + kRest2) << outcome.received;
}

// Keys typed while the program runs are neither echoed into the report nor
// lost: putting the modes back must not flush the terminal's input.
TEST(TypedKeysTest, AreNotShownAndStayQueuedForTheShell) {
  TerminalSession session({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}});
  ASSERT_TRUE(session.Start(CALC_REPORT_PATH));
  ASSERT_TRUE(session.RunToFirstOutput());
  session.TypeLine("typed \x03 while it runs");
  const Outcome outcome = session.Finish();
  ExpectEndedBy(outcome, 0);
  EXPECT_EQ(outcome.received.find("typed"), std::string::npos) << outcome.received;
  EXPECT_EQ(session.QueuedInput(), "typed \x03 while it runs\n");
}

// --- a terminal that holds its output up ----------------------------------------

struct HeldOutputCase {
  const char* name;
  std::string program;
  std::vector<std::string> arguments;
  int status;
  std::string shows;  // in what the terminal receives
};

void PrintTo(const HeldOutputCase& c, std::ostream* os) { *os << c.name; }

class HeldOutputTest : public testing::TestWithParam<HeldOutputCase> {};

// A non-blocking file description (a program run before can leave one) on a
// terminal that takes no output for a while (Ctrl+S): every write fails with
// EAGAIN until it takes output again.
TEST_P(HeldOutputTest, NonBlockingTerminalGetsEveryByteOnceItTakesOutputAgain) {
  using namespace std::chrono_literals;
  const HeldOutputCase& c = GetParam();
  TerminalSession plain({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}});
  ASSERT_TRUE(plain.Start(c.program, c.arguments));
  const Outcome expected = plain.Finish();
  ASSERT_NE(expected.received.find(c.shows), std::string::npos) << expected.received;

  TerminalSession session({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}, .non_blocking = true});
  session.StopOutput();
  ASSERT_TRUE(session.Start(c.program, c.arguments));
  session.Release();
  ASSERT_TRUE(session.WaitUntilAsleep()) << "the program did not wait for the terminal";
  std::this_thread::sleep_for(500ms);
  session.ResumeOutput();
  const Outcome outcome = session.Finish();
  EXPECT_FALSE(outcome.hung);
  EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
  EXPECT_EQ(outcome.exit_status, c.status);
  EXPECT_EQ(outcome.received, expected.received);
  EXPECT_TRUE(session.NonBlocking()) << "the program changed the file description's flags";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, HeldOutputTest,
    testing::Values(HeldOutputCase{"Report", CALC_REPORT_PATH, {}, 0, kLabelUtf8 + kRest2},
                    HeldOutputCase{"RunTimeErrorReport",
                                   testing_support::Probe("compute-probe").path(),
                                   {"0", "0"},
                                   208,
                                   "Runtime error 208 at $"}),
    [](const testing::TestParamInfo<HeldOutputCase>& test) {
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
