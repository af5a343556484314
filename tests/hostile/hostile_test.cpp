// calc-report where its surroundings work against it: standard streams closed
// or failing, a terminal that hangs up or holds its output up, signals, signal
// keys and typed keys in the middle of a run, tiny windows, terminals that are
// dumb or unnamed, and character sets other than UTF-8. Each run is bounded in
// time, must leave the terminal's modes as they were, and ends with the
// program's status or by the signal it was sent.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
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
        // Set names match as the C library matches them: by their letters and
        // digits, case folded, a name of digits alone after "iso".
        EnvironmentCase{"Koi8rWithUnderscore", {"TERM=xterm", "LANG=ru_RU.KOI8_R"}, kLabelKoi8r},
        EnvironmentCase{"Utf8WithUnderscore", {"TERM=xterm", "LC_ALL=C.utf_8"}, kLabelUtf8},
        EnvironmentCase{"Utf8WithABlank", {"TERM=xterm", "LC_ALL=C.UTF 8"}, kLabelUtf8},
        EnvironmentCase{"Utf8WithAColon", {"TERM=xterm", "LC_ALL=ru_RU.Utf:8"}, kLabelUtf8},
        EnvironmentCase{
            "Iso8859_5OfDigitsOnly", {"TERM=xterm", "LANG=ru_RU.88595"}, kLabelIso8859_5},
        EnvironmentCase{"Gb18030", {"TERM=xterm", "LC_ALL=zh_CN.gb18030"}, kLabelGb18030},
        EnvironmentCase{"Cp1251", {"TERM=xterm", "LANG=ru_RU.CP1251"}, kLabelCp1251},
        EnvironmentCase{"Iso8859_5", {"TERM=xterm", "LC_CTYPE=ru_RU.ISO-8859-5"}, kLabelIso8859_5},
        EnvironmentCase{"Latin1", {"TERM=xterm", "LANG=de_DE.ISO-8859-1"}, kLabelLatin1},
        // The first of LC_ALL, LC_CTYPE and LANG that is set names the set.
        EnvironmentCase{"Latin1ByLcCtype",
                        {"TERM=xterm", "LC_CTYPE=de_DE.ISO-8859-1", "LANG=C.UTF-8"},
                        kLabelLatin1},
        EnvironmentCase{
            "Koi8rByLcAll", {"TERM=xterm", "LC_CTYPE=C.UTF-8", "LC_ALL=ru_RU.KOI8-R"}, kLabelKoi8r},
        EnvironmentCase{"Iso8859_5ByLcCtype",
                        {"TERM=xterm", "LANG=ru_RU.KOI8-R", "LC_CTYPE=ru_RU.ISO-8859-5"},
                        kLabelIso8859_5},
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

// A continue while the program waits in its first write: the update is
// written again, and no line is lost. (The e2e StopInAWriteTest moves the
// cursor between the stop and the continue.)
TEST(ContinuedTest, InTheFirstWriteLosesNoLineAndEndsWithTheModesAsFound) {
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
// lost: putting the modes back must not flush the terminal's input. The
// terminal receives exactly what it receives from a run with nothing typed,
// whatever echo the modes found asked for.
class TypedKeysTest : public testing::TestWithParam<tcflag_t> {};

TEST_P(TypedKeysTest, AreNotShownAndStayQueuedForTheShell) {
  const SessionOptions options = {.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"},
                                  .local_modes_on = GetParam()};
  const TerminalRun untyped = RunToEnd(options);
  ExpectNormalEnd(untyped);
  TerminalSession session(options);
  const std::string modes_before = session.Modes();
  ASSERT_TRUE(session.Start(CALC_REPORT_PATH));
  ASSERT_TRUE(session.RunToFirstOutput());
  session.TypeLine("typed \x03 while it runs");
  const Outcome outcome = session.Finish();
  ExpectEndedBy(outcome, 0);
  EXPECT_EQ(outcome.received, untyped.outcome.received);
  EXPECT_EQ(session.Modes(), modes_before);
  EXPECT_EQ(session.QueuedInput(), "typed \x03 while it runs\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, TypedKeysTest, testing::Values(tcflag_t{0}, tcflag_t{ECHONL}),
                         [](const testing::TestParamInfo<tcflag_t>& test) {
                           return std::string(test.param == 0 ? "AsOpened" : "UnderSttyEchonl");
                         });

// --- jobs stopped and continued ----------------------------------------------------

using testing_support::JobSession;

const SessionOptions kJobOptions = {.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}};

// What the parent can leave the job that changes how the program waits for
// a stop: it waits beside the terminal on a descriptor of its own, and
// writes to the terminal through a description of its own; with none left
// to open, or a terminal it may not open again, it must wait for the stop all
// the same. With SIGCONT blocked no continue reaches its handler, yet the
// kernel continues the job.
struct StartState {
  const char* name;
  int open_files_limit;
  bool as_nobody;
  bool continue_blocked;
};

constexpr StartState kStartStates[] = {
    {"AsUsual", 0, false, false},
    {"NoDescriptorLeft", 3, false, false},
    {"TerminalNotOpenedAgain", 0, true, false},
    {"ContinueBlocked", 0, false, true},
};

void PrintTo(const StartState& state, std::ostream* os) { *os << state.name; }

SessionOptions JobOptions(const StartState& state) {
  SessionOptions options = kJobOptions;
  options.open_files_limit = state.open_files_limit;
  options.as_nobody = state.as_nobody;
  if (state.continue_blocked) options.blocked_at_start.push_back(SIGCONT);
  return options;
}

// Why the job cannot start in `state` here; nullptr when it can. A program
// linked dynamically (the sanitizers' build, Debian's) cannot load its
// libraries without a free descriptor.
const char* WhyItCannotStart(const StartState& state) {
  if (state.as_nobody && geteuid() != 0) return "runs as nobody only when the suite runs as root";
  if (state.open_files_limit > 0 && !CALC_REPORT_STATIC) return "a dynamic program needs one";
  return nullptr;
}

// Starts calc-report as a job and holds it in its first write to the
// terminal, which has stopped taking output: started up, the modes changed.
bool HoldJobInFirstWrite(JobSession& job) {
  job.StopOutput();
  if (!job.Start(CALC_REPORT_PATH) || !job.WaitUntilBlockedInWrite(STDOUT_FILENO)) return false;
  EXPECT_FALSE(job.SignalKeysOn()) << "a running program leaves Ctrl+C to the input";
  return true;
}

// The job's next change of state, as its shell sees it.
enum class Change { kStopped, kContinued, kEnded, kNone };
Change NextChange(JobSession& job, int* stop_signal = nullptr) {
  int status = 0;
  if (!job.NextChange(status)) return Change::kNone;
  if (WIFSTOPPED(status)) {
    if (stop_signal != nullptr) *stop_signal = WSTOPSIG(status);
    return Change::kStopped;
  }
  return WIFCONTINUED(status) ? Change::kContinued : Change::kEnded;
}

class TwoStopsTest : public testing::TestWithParam<std::tuple<int, StartState>> {};

// Each stop puts the modes back while the job is stopped, the second as the
// first; each continue in the foreground changes them again.
TEST_P(TwoStopsTest, EachLeavesTheModesAsFoundWhileStopped) {
  const auto& [stop, state] = GetParam();
  if (const char* why = WhyItCannotStart(state)) GTEST_SKIP() << why;
  JobSession job(JobOptions(state));
  const std::string modes_found = job.Modes();
  ASSERT_TRUE(HoldJobInFirstWrite(job));
  for (int round = 1; round <= 2; ++round) {
    job.Signal(stop);
    int stopped_by = 0;
    ASSERT_EQ(NextChange(job, &stopped_by), Change::kStopped) << "stop " << round;
    EXPECT_EQ(stopped_by, stop) << "stop " << round;
    EXPECT_EQ(job.Modes(), modes_found) << "while stopped, stop " << round;
    job.Signal(SIGCONT);
    ASSERT_EQ(NextChange(job), Change::kContinued) << "continue " << round;
    ASSERT_TRUE(job.WaitUntilBlockedInWrite(STDOUT_FILENO)) << "continue " << round;
    EXPECT_FALSE(job.SignalKeysOn()) << "the run's modes again, continue " << round;
  }
  job.ResumeOutput();
  ExpectEndedBy(job.Finish(), 0);
  EXPECT_EQ(job.Modes(), modes_found);
}

INSTANTIATE_TEST_SUITE_P(Stops, TwoStopsTest,
                         testing::Combine(testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                                          testing::ValuesIn(kStartStates)),
                         [](const testing::TestParamInfo<std::tuple<int, StartState>>& test) {
                           return std::string("Sig") + sigabbrev_np(std::get<0>(test.param)) +
                                  std::get<1>(test.param).name;
                         });

// A job started in the background: under `stty tostop` its first write stops
// it (SIGTTOU, the kernel's), and again at each continue while the terminal
// stays so; without, it writes from there, the lines in their rows. Either
// way it leaves the modes alone.
TEST(BackgroundJobTest, StopsAtItsFirstWriteUnderTostopAndLeavesTheModes) {
  SessionOptions options = kJobOptions;
  options.in_background = true;
  options.local_modes_on = TOSTOP;
  JobSession job(options);
  const std::string modes_found = job.Modes();
  ASSERT_TRUE(job.Start(CALC_REPORT_PATH));
  for (int round = 1; round <= 3; ++round) {
    // The shell may see the continue before the next stop, or only the stop.
    int stopped_by = 0;
    Change change = NextChange(job, &stopped_by);
    if (round > 1 && change == Change::kContinued) change = NextChange(job, &stopped_by);
    ASSERT_EQ(change, Change::kStopped) << "write " << round;
    EXPECT_EQ(stopped_by, SIGTTOU) << "write " << round;
    EXPECT_EQ(job.Modes(), modes_found) << "write " << round;
    if (round < 3) job.Signal(SIGCONT);
  }
  job.TurnOffLocalModes(TOSTOP);
  const std::string modes_without_tostop = job.Modes();
  job.Signal(SIGCONT);
  const Outcome outcome = job.Finish();
  ExpectEndedBy(outcome, 0);
  EXPECT_EQ(job.Modes(), modes_without_tostop);
  testing_support::TerminalModel screen(80, 25, true);
  screen.Feed(outcome.received);
  EXPECT_EQ(screen.Row(0), kLabelUtf8 + kRest1) << outcome.received;
  EXPECT_EQ(screen.Row(1), kLabelUtf8 + kRest2) << outcome.received;
}

// A signal for a job, sent `after` the one before it, timed on the clock alone.
struct Shot {
  int signal;
  std::chrono::microseconds after;
};

void Fire(JobSession& job, const std::vector<Shot>& shots) {
  auto last = std::chrono::steady_clock::now();
  for (const Shot& shot : shots) {
    while (std::chrono::steady_clock::now() - last < shot.after) {
    }
    job.Signal(shot.signal);
    last = std::chrono::steady_clock::now();
  }
}

std::string Describe(const std::vector<Shot>& shots) {
  std::string text;
  for (const Shot& shot : shots) {
    text += " +" + std::to_string(shot.after.count()) + "us " + sigabbrev_np(shot.signal);
  }
  return text;
}

// What went wrong in runs of jobs, a line a run.
struct JobFaults {
  std::vector<std::string> stuck;   // stopped for good after the last continue
  std::vector<std::string> others;  // ended wrong, hung, or the modes not as found
};

// Runs `runs` jobs of calc-report (started with `options`), several side by
// side, each on a terminal of its own and held in its first write, where
// `shots(run)` are fired at it; the terminal then takes output again. Each
// must end by `ended_by` (0: normally) with the modes as found. No stop can
// come after the last continue, so a job seen stopped after the shots is
// stuck: it is counted, and continued again to see how it ends.
JobFaults RunJobsSideBySide(int runs, const std::function<std::vector<Shot>(int)>& shots,
                            int ended_by, const SessionOptions& options = kJobOptions) {
  constexpr std::size_t kSideBySide = 8;
  JobFaults faults;
  for (int first = 0; first < runs; first += static_cast<int>(kSideBySide)) {
    std::vector<std::unique_ptr<JobSession>> jobs;
    std::vector<std::string> modes_found;
    for (int run = first; run < runs && jobs.size() < kSideBySide; ++run) {
      jobs.push_back(std::make_unique<JobSession>(options));
      modes_found.push_back(jobs.back()->Modes());
      jobs.back()->StopOutput();
      if (!jobs.back()->Start(CALC_REPORT_PATH)) faults.others.push_back("could not start");
    }
    for (const auto& job : jobs) {
      if (!job->WaitUntilBlockedInWrite(STDOUT_FILENO)) faults.others.push_back("no first write");
    }
    for (std::size_t i = 0; i < jobs.size(); ++i)
      Fire(*jobs[i], shots(first + static_cast<int>(i)));
    for (const auto& job : jobs) job->ResumeOutput();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      JobSession& job = *jobs[i];
      const int run = first + static_cast<int>(i);
      const std::string name = "run " + std::to_string(run) + Describe(shots(run));
      bool stuck = false;
      for (int status = 0; !job.Ended() && job.NextChange(status);) {
        if (WIFSTOPPED(status) && job.Stopped() && !stuck) {
          stuck = true;
          faults.stuck.push_back(name);
          job.Signal(SIGCONT);
        }
      }
      const Outcome outcome = job.Finish();
      std::string fault;
      if (outcome.hung) {
        fault = "hung";
      } else if (outcome.exited != (ended_by == 0) ||
                 (ended_by == 0 ? outcome.exit_status != 0 : outcome.signal != ended_by)) {
        fault = outcome.exited ? "exited with " + std::to_string(outcome.exit_status)
                               : "ended by signal " + std::to_string(outcome.signal);
      } else if (job.Modes() != modes_found[i]) {
        fault = "modes not as found";
      }
      if (!fault.empty()) faults.others.push_back(name + ": " += fault);
    }
  }
  return faults;
}

// The first few, for a failure's message.
std::string FirstFew(const std::vector<std::string>& faults) {
  std::string text;
  for (std::size_t i = 0; i < faults.size() && i < 10; ++i) text += faults[i] + "\n";
  return text;
}

// No run may stay stopped: a continue that comes before the stop acts drops
// it, one after it ends it.
void ExpectNoRunStuckAndNoOtherFault(const JobFaults& faults, int runs) {
  EXPECT_TRUE(faults.stuck.empty())
      << faults.stuck.size() << " of " << runs << " runs stayed stopped:\n"
      << FirstFew(faults.stuck);
  EXPECT_TRUE(faults.others.empty()) << faults.others.size() << " of " << runs << " runs:\n"
                                     << FirstFew(faults.others);
}

class ContinueAfterStopTest : public testing::TestWithParam<StartState> {};

// A continue sent right after a stop comes while the program wakes, puts the
// modes back and lets the stop through, or just before or after the stop:
// the job must go on. The gaps sweep that time.
TEST_P(ContinueAfterStopTest, LetsTheJobGoOn) {
  if (const char* why = WhyItCannotStart(GetParam())) GTEST_SKIP() << why;
  constexpr int kRuns = 1010;
  constexpr int kLongestGapMicroseconds = 100;
  ExpectNoRunStuckAndNoOtherFault(
      RunJobsSideBySide(
          kRuns,
          [](int run) {
            return std::vector<Shot>{
                {SIGTSTP, std::chrono::microseconds(0)},
                {SIGCONT, std::chrono::microseconds(run % (kLongestGapMicroseconds + 1))}};
          },
          0, JobOptions(GetParam())),
      kRuns);
}

INSTANTIATE_TEST_SUITE_P(StartStates, ContinueAfterStopTest, testing::ValuesIn(kStartStates),
                         [](const testing::TestParamInfo<StartState>& test) {
                           return std::string(test.param.name);
                         });

// Stops (the three the program catches and SIGSTOP) and continues in any
// order microseconds apart, then a last continue and SIGTERM: the job ends
// by SIGTERM, with the modes as found.
TEST(StormTest, OfStopsAndContinuesThenSigtermEndsTheJobWithTheModesAsFound) {
  constexpr int kRuns = 400;
  static constexpr int kStops[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP};
  ExpectNoRunStuckAndNoOtherFault(
      RunJobsSideBySide(
          kRuns,
          [](int run) {
            std::mt19937 random(static_cast<std::mt19937::result_type>(run));
            const auto gap = [&random] {
              return std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30)(random));
            };
            std::vector<Shot> shots;
            const int before = std::uniform_int_distribution<int>(1, 6)(random);
            for (int i = 0; i < before; ++i) {
              const bool stop = std::uniform_int_distribution<int>(0, 2)(random) != 0;
              shots.push_back(
                  {stop ? kStops[std::uniform_int_distribution<int>(0, 3)(random)] : SIGCONT,
                   gap()});
            }
            shots.push_back({SIGCONT, gap()});
            shots.push_back({SIGTERM, gap()});
            return shots;
          },
          SIGTERM),
      kRuns);
}

// The second comes while the first one's handler may still be putting the
// modes back: the runs space the two from none to a few tens of microseconds,
// across the time the program takes to wake and start its handler.
TEST(TwoSigtermsTest, CloseTogetherAlwaysLeaveTheModesAsFound) {
  constexpr int kRuns = 305;
  constexpr int kLongestGapMicroseconds = 60;
  const JobFaults faults = RunJobsSideBySide(
      kRuns,
      [](int run) {
        return std::vector<Shot>{
            {SIGTERM, std::chrono::microseconds(0)},
            {SIGTERM, std::chrono::microseconds(run % (kLongestGapMicroseconds + 1))}};
      },
      SIGTERM);
  ExpectNoRunStuckAndNoOtherFault(faults, kRuns);
}

// --- fault signals the parent left ignored or blocked ----------------------------

enum class LeftBy { kIgnore, kMask };

struct LeftFaultCase {
  const char* name;
  int signal;
  LeftBy left_by;
};

void PrintTo(const LeftFaultCase& c, std::ostream* os) { *os << c.name; }

// The sanitizers' run-time puts its own handlers on SIGSEGV, SIGBUS and
// SIGFPE before the program starts, over an ignore it found: the program
// never learns of that ignore there.
bool IgnoreLostToTheSanitizers(const LeftFaultCase& c) {
  return CALC_SANITIZED && c.left_by == LeftBy::kIgnore &&
         (c.signal == SIGSEGV || c.signal == SIGBUS || c.signal == SIGFPE);
}

SessionOptions LeavingAtStart(const LeftFaultCase& c) {
  SessionOptions options = {.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}};
  (c.left_by == LeftBy::kIgnore ? options.ignored_at_start : options.blocked_at_start)
      .push_back(c.signal);
  return options;
}

const auto kLeftFaultCases =
    testing::Values(LeftFaultCase{"SigfpeIgnored", SIGFPE, LeftBy::kIgnore},
                    LeftFaultCase{"SigfpeBlocked", SIGFPE, LeftBy::kMask},
                    LeftFaultCase{"SigsegvIgnored", SIGSEGV, LeftBy::kIgnore},
                    LeftFaultCase{"SigsegvBlocked", SIGSEGV, LeftBy::kMask},
                    LeftFaultCase{"SigbusIgnored", SIGBUS, LeftBy::kIgnore},
                    LeftFaultCase{"SigbusBlocked", SIGBUS, LeftBy::kMask},
                    LeftFaultCase{"SigillIgnored", SIGILL, LeftBy::kIgnore},
                    LeftFaultCase{"SigillBlocked", SIGILL, LeftBy::kMask},
                    LeftFaultCase{"SigtrapIgnored", SIGTRAP, LeftBy::kIgnore},
                    LeftFaultCase{"SigtrapBlocked", SIGTRAP, LeftBy::kMask});

std::string LeftFaultName(const testing::TestParamInfo<LeftFaultCase>& test) {
  return test.param.name;
}

class SentFaultSignalTest : public testing::TestWithParam<LeftFaultCase> {};

// Sent by another process, the signal has the effect the parent asked for:
// none. The run goes on and shows both lines.
TEST_P(SentFaultSignalTest, HasNoEffectWhenTheParentLeftItIgnoredOrBlocked) {
  if (IgnoreLostToTheSanitizers(GetParam())) GTEST_SKIP() << "the sanitizers replace the ignore";
  TerminalSession session(LeavingAtStart(GetParam()));
  const std::string modes_before = session.Modes();
  ASSERT_TRUE(HoldInFirstWrite(session));
  session.Signal(GetParam().signal);
  session.ResumeOutput();
  const Outcome outcome = session.Finish();
  ExpectEndedBy(outcome, 0);
  EXPECT_EQ(session.Modes(), modes_before);
  EXPECT_NE(outcome.received.find(kLabelUtf8 + kRest2), std::string::npos) << outcome.received;
}

INSTANTIATE_TEST_SUITE_P(LeftAtStart, SentFaultSignalTest, kLeftFaultCases, LeftFaultName);

class OwnFaultTest : public testing::TestWithParam<LeftFaultCase> {};

// The run's own fault is caught all the same, after the console's start-up: a
// division by zero ends the run with its run-time error report, a store
// through a wild pointer by SIGSEGV; the modes as found either way.
TEST_P(OwnFaultTest, IsCaughtWhateverTheParentLeft) {
  const LeftFaultCase& c = GetParam();
  TerminalSession session(LeavingAtStart(c));
  const std::string modes_before = session.Modes();
  const bool division = c.signal == SIGFPE;
  ASSERT_TRUE(session.Start(CALC_EXIT_PROBE_PATH, {division ? "fault" : "segfault"}));
  const Outcome outcome = session.Finish();
  EXPECT_EQ(session.Modes(), modes_before);
  if (division) {
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.exit_status, 208);
    EXPECT_NE(outcome.received.find("Runtime error 208 at $"), std::string::npos)
        << outcome.received;
  } else {
    ExpectEndedBy(outcome, SIGSEGV);
  }
}

INSTANTIATE_TEST_SUITE_P(LeftAtStart, OwnFaultTest,
                         testing::Values(LeftFaultCase{"SigfpeIgnored", SIGFPE, LeftBy::kIgnore},
                                         LeftFaultCase{"SigfpeBlocked", SIGFPE, LeftBy::kMask},
                                         LeftFaultCase{"SigsegvIgnored", SIGSEGV, LeftBy::kIgnore},
                                         LeftFaultCase{"SigsegvBlocked", SIGSEGV, LeftBy::kMask}),
                         LeftFaultName);

// The run-time error report waits in its write on a terminal that takes no
// output: a signal that ends a run still ends it there, with the modes as
// found.
TEST(StuckErrorReportTest, EndsBySigterm) {
  TerminalSession session({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"},
                           .traced = false,
                           .deadline = std::chrono::seconds(10)});
  const std::string modes_before = session.Modes();
  session.StopOutput();
  ASSERT_TRUE(session.Start(CALC_EXIT_PROBE_PATH, {"fault"}));
  ASSERT_TRUE(session.WaitUntilBlockedInWrite(STDERR_FILENO));
  session.Signal(SIGTERM);
  ExpectEndedBy(session.Finish(), SIGTERM);
  EXPECT_EQ(session.Modes(), modes_before);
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

class HeldOutputTest : public testing::TestWithParam<std::tuple<HeldOutputCase, bool>> {};

// A terminal that takes no output for a while (Ctrl+S), on a file
// description that the program shares with its parent: blocking, or
// non-blocking (a program run before can leave one so; every write then
// fails with EAGAIN until the terminal takes output again). Either way the
// terminal gets every byte once it takes output again, and the description
// keeps its flags.
TEST_P(HeldOutputTest, TerminalGetsEveryByteOnceItTakesOutputAgain) {
  using namespace std::chrono_literals;
  const auto& [c, non_blocking] = GetParam();
  TerminalSession plain({.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}});
  ASSERT_TRUE(plain.Start(c.program, c.arguments));
  const Outcome expected = plain.Finish();
  ASSERT_NE(expected.received.find(c.shows), std::string::npos) << expected.received;

  TerminalSession session(
      {.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"}, .non_blocking = non_blocking});
  session.StopOutput();
  ASSERT_TRUE(session.Start(c.program, c.arguments));
  session.Release();
  ASSERT_TRUE(session.WaitUntilAsleep()) << "the program did not wait for the terminal";
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(session.NonBlocking(), non_blocking) << "the description's flags while it waits";
  session.ResumeOutput();
  const Outcome outcome = session.Finish();
  EXPECT_FALSE(outcome.hung);
  EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
  EXPECT_EQ(outcome.exit_status, c.status);
  EXPECT_EQ(outcome.received, expected.received);
  EXPECT_EQ(session.NonBlocking(), non_blocking) << "the program changed the description's flags";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, HeldOutputTest,
    testing::Combine(
        testing::Values(HeldOutputCase{"Report", CALC_REPORT_PATH, {}, 0, kLabelUtf8 + kRest2},
                        HeldOutputCase{"RunTimeErrorReport",
                                       testing_support::Probe("compute-probe").path(),
                                       {"0", "0"},
                                       208,
                                       "Runtime error 208 at $"}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<HeldOutputCase, bool>>& test) {
      return std::string(std::get<0>(test.param).name) +
             (std::get<1>(test.param) ? "OnANonBlockingDescription" : "OnABlockingDescription");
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
