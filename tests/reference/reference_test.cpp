// The formula's helpers and ComputeU against GNU MPFR, through the probes
// that run them under the program's own start-up: this build's, or the
// Windows build's under wine. The worst errors per band are printed, for the
// record.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/two_over_pi.h"
#include "mpfr_reference.h"
#include "numeric/extended_bits.h"
#include "probe_run.h"
#include "tests/support/error_report_form.h"
#include "tests/support/probe.h"

namespace {

using numeric::ExtendedBits;
using reference::ExpectedFault;
using reference::Function;
using reference::Outcome;
using reference::Outcomes;
using reference::PairBand;
using reference::PairLines;
using reference::Pairs;
using reference::ProbeRun;
using reference::RunProbe;
using reference::Step;

// Under wine every process start costs a good part of a second: each kind of
// fault is then sampled, where natively every faulting pair runs.
constexpr int kFaultRunsPerKind = FAULT_RUNS_PER_KIND;

const testing_support::Probe kX87Probe("x87-probe");
const testing_support::Probe kComputeProbe("compute-probe");

// ---------------------------------------------------------------------------
// The helpers

// The helpers' arguments and values travel as long double: only where it
// holds every x87 extended value (not where it is binary64, or POWER's pair of
// binary64s). The helpers are the x87 layer's, so such a build has none to test.
#if LDBL_MANT_DIG >= 64 && LDBL_MAX_EXP >= 16384

char Letter(Function function) {
  switch (function) {
    case Function::kSine:
      return 'S';
    case Function::kCosine:
      return 'C';
    case Function::kLogarithm:
      return 'L';
    case Function::kExponential:
      return 'E';
  }
  return '?';
}

struct HelperCall {
  Function function;
  long double argument;
};

// Only where the formula runs on the x87: the MPFR layer's helpers are
// MPFR's own.
constexpr bool HasX87Probe() { return REFERENCE_HAS_X87_PROBE; }

// The helpers' values for every call, from one run of x87-probe.
std::vector<long double> Evaluate(const std::vector<HelperCall>& calls) {
  std::string input;
  char line[64];
  for (const HelperCall& call : calls) {
    const ExtendedBits bits = numeric::ExtendedBitsOf(call.argument);
    (void)std::snprintf(line, sizeof line, "%c %04X %016" PRIX64 "\n", Letter(call.function),
                        bits.sign_and_exponent, bits.significand);
    input += line;
  }
  const ProbeRun run = RunProbe(kX87Probe, {}, input);
  EXPECT_EQ(run.exit_status, 0) << run.error;
  std::vector<long double> values;
  for (const std::string& text : run.lines) {
    ExtendedBits bits{};
    unsigned long long significand = 0;
    if (std::sscanf(text.c_str(), "%X %llX", &bits.sign_and_exponent, &significand) != 2) break;
    bits.significand = significand;
    values.push_back(numeric::ExtendedFromBits(bits));
  }
  EXPECT_EQ(values.size(), calls.size());
  return values;
}

// The bits that x87-probe reads and writes: each pattern to its value and back.
TEST(HelperReference, ExtendedValuesAreReadAndWrittenByTheirBits) {
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "no x87 extended format";
  struct Pattern {
    ExtendedBits bits;
    long double value;
  };
  const std::vector<Pattern> patterns = {
      {{0x3FFF, 0x8000000000000000}, 1.0L},
      {{0xC000, 0xC000000000000000}, -3.0L},
      {{0x3FFE, 0xC90FDAA22168C235}, 0x1.921fb54442d1846ap-1L},
      {{0x0000, 0x0000000000000001}, 0x1p-16445L},
      {{0x7FFE, 0xFFFFFFFFFFFFFFFF}, std::numeric_limits<long double>::max()},
      {{0xFFFF, 0x8000000000000000}, -std::numeric_limits<long double>::infinity()},
      {{0x8000, 0x0000000000000000}, -0.0L},
  };
  for (const Pattern& pattern : patterns) {
    const long double value = numeric::ExtendedFromBits(pattern.bits);
    EXPECT_EQ(std::memcmp(&value, &pattern.value, 10), 0) << std::hexfloat << pattern.value;
    const ExtendedBits bits = numeric::ExtendedBitsOf(pattern.value);
    EXPECT_EQ(bits.sign_and_exponent, pattern.bits.sign_and_exponent)
        << std::hexfloat << pattern.value;
    EXPECT_EQ(bits.significand, pattern.bits.significand) << std::hexfloat << pattern.value;
  }
}

struct Worst {
  double ulps = 0;
  long double at = 0;
};

// The worst |error| per call group, in units in the last place.
std::vector<Worst> WorstErrors(const std::vector<HelperCall>& calls,
                               const std::vector<int>& group_of, std::size_t groups) {
  const std::vector<long double> values = Evaluate(calls);
  std::vector<Worst> worst(groups);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double ulps =
        std::fabs(reference::UlpError(calls[i].function, calls[i].argument, values[i]));
    Worst& group = worst[static_cast<std::size_t>(group_of[i])];
    if (!(ulps <= group.ulps)) group = {ulps, calls[i].argument};
  }
  return worst;
}

// The allowance of each helper, in units in the last place of its 64-bit
// significand.
double Allowance(Function function) { return function == Function::kLogarithm ? 1.0 : 2.0; }

// Arguments next to k pi/2 that are hard to reduce: p for the convergents p/q
// of pi/2, p < 2^64, lie within about 1/q of q pi/2. With their neighbours.
std::vector<long double> NearMultiplesOfHalfPi() {
  reference::Number x(512);
  (void)mpfr_const_pi(x.get(), MPFR_RNDN);
  (void)mpfr_div_2ui(x.get(), x.get(), 1, MPFR_RNDN);
  std::vector<long double> arguments;
  std::uint64_t p_before = 1;
  std::uint64_t p = 0;
  for (int term = 0; term < 60; ++term) {
    reference::Number whole(512);
    (void)mpfr_floor(whole.get(), x.get());
    (void)mpfr_sub(x.get(), x.get(), whole.get(), MPFR_RNDN);
    (void)mpfr_ui_div(x.get(), 1, x.get(), MPFR_RNDN);
    const std::uint64_t a = mpfr_get_ui(whole.get(), MPFR_RNDZ);
    std::uint64_t next = 0;
    if (__builtin_mul_overflow(a, p, &next) || __builtin_add_overflow(next, p_before, &next)) break;
    p_before = p;
    p = next;
    const auto v = static_cast<long double>(p);
    arguments.insert(arguments.end(), {v, std::nextafter(v, 0.0L), std::nextafter(v, INFINITY)});
  }
  // And the nearest extended values to k pi/2 for a spread of k.
  for (const double k : {1.0, 2.0, 3.0, 4.0, 5.0, 8.0, 100.0, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18}) {
    reference::Number multiple(64);
    (void)mpfr_const_pi(multiple.get(), MPFR_RNDN);
    reference::Number exact(256);
    (void)mpfr_const_pi(exact.get(), MPFR_RNDN);
    (void)mpfr_mul_d(exact.get(), exact.get(), k / 2, MPFR_RNDN);
    const long double v = mpfr_get_ld(exact.get(), MPFR_RNDN);
    arguments.insert(arguments.end(), {v, std::nextafter(v, 0.0L), std::nextafter(v, INFINITY)});
  }
  return arguments;
}

std::vector<long double> HardTrigonometricArguments() {
  std::vector<long double> arguments = NearMultiplesOfHalfPi();
  const long double two_62 = 0x1p62L;
  const long double two_63 = 0x1p63L;
  for (const long double v :
       {two_62, std::nextafter(two_62, 0.0L), std::nextafter(two_62, INFINITY),
        std::nextafter(two_63, 0.0L), two_63, 0x1p64L, 0x1p1023L, 0x1.fffffffffffffp2047L,
        std::numeric_limits<long double>::max(), 0x1.921fb54442d18468p-1L /* ~ pi/4 */,
        0x1.921fb54442d1846ap-1L, 1e-10L, 0x1p-32L, 0x1p-16382L, 0x1p-16445L, 0x1p-16400L,
        4.9e-324L, 0.0L}) {
    arguments.push_back(v);
  }
  const std::size_t positive = arguments.size();
  for (std::size_t i = 0; i < positive; ++i) arguments.push_back(-arguments[i]);
  return arguments;
}

TEST(HelperReference, SineAndCosineOfHardArgumentsAreWithinTwoUnits) {
  if (!HasX87Probe()) GTEST_SKIP() << "no x87 helpers in this build";
  std::vector<HelperCall> calls;
  std::vector<int> group_of;
  for (const long double v : HardTrigonometricArguments()) {
    for (const Function function : {Function::kSine, Function::kCosine}) {
      calls.push_back({function, v});
      group_of.push_back(static_cast<int>(calls.size()) - 1);
    }
  }
  const std::vector<Worst> worst = WorstErrors(calls, group_of, calls.size());
  double worst_overall = 0;
  for (std::size_t i = 0; i < worst.size(); ++i) {
    worst_overall = std::max(worst_overall, worst[i].ulps);
    EXPECT_LE(worst[i].ulps, 2.0) << reference::NameOf(calls[i].function) << " of "
                                  << static_cast<double>(calls[i].argument) << " (" << std::hexfloat
                                  << calls[i].argument << ")";
  }
  std::printf("hard sine/cosine arguments: %zu, worst %.3f ulp\n", calls.size(), worst_overall);
}

// Random extended arguments with exponents in [low, high), random signs.
std::vector<long double> RandomArguments(std::mt19937_64& random, int low, int high, int count,
                                         bool negative_too) {
  std::uniform_int_distribution<int> exponent(low, high - 1);
  std::vector<long double> arguments;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
    long double v = std::ldexp(static_cast<long double>(significand), exponent(random) - 63);
    if (negative_too && (random() & 1) != 0) v = -v;
    arguments.push_back(v);
  }
  return arguments;
}

struct Band {
  Function function;
  int low;   // exponents from 2^low
  int high;  // up to 2^high
  bool negative_too;
};

TEST(HelperReference, RandomArgumentsPerBandAreWithinTheirAllowance) {
  if (!HasX87Probe()) GTEST_SKIP() << "no x87 helpers in this build";
  const std::vector<Band> bands = {
      // Sine and cosine up to 2^63, and beyond: every finite argument is reduced.
      {Function::kSine, -30, 0, true},
      {Function::kSine, 0, 4, true},
      {Function::kSine, 4, 20, true},
      {Function::kSine, 20, 40, true},
      {Function::kSine, 40, 63, true},
      {Function::kSine, 63, 2048, true},
      {Function::kCosine, -30, 0, true},
      {Function::kCosine, 0, 4, true},
      {Function::kCosine, 4, 20, true},
      {Function::kCosine, 20, 40, true},
      {Function::kCosine, 40, 63, true},
      {Function::kCosine, 63, 2048, true},
      // The logarithm over the positive binary64 values, subnormals first.
      {Function::kLogarithm, -1074, -1022, false},
      {Function::kLogarithm, -1022, -1, false},
      {Function::kLogarithm, -1, 1, false},
      {Function::kLogarithm, 1, 1024, false},
      // The exponential over the thirds of those logarithms, |v| < 249.
      {Function::kExponential, -30, 0, true},
      {Function::kExponential, 0, 4, true},
      {Function::kExponential, 4, 8, true},
  };
  constexpr int kPerBand = 3000;
  std::mt19937_64 random(20261222);
  std::vector<HelperCall> calls;
  std::vector<int> group_of;
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const Band& band = bands[b];
    for (long double v :
         RandomArguments(random, band.low, band.high, kPerBand, band.negative_too)) {
      if (band.function == Function::kLogarithm) v = static_cast<double>(v);  // a stored Z
      if (band.function == Function::kExponential && std::fabs(v) >= 249) continue;
      calls.push_back({band.function, v});
      group_of.push_back(static_cast<int>(b));
    }
  }
  const std::vector<Worst> worst = WorstErrors(calls, group_of, bands.size());
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const Band& band = bands[b];
    std::printf("%-11s |v| in [2^%d, 2^%d): worst %.3f ulp at %La\n",
                reference::NameOf(band.function), band.low, band.high, worst[b].ulps, worst[b].at);
    EXPECT_LE(worst[b].ulps, Allowance(band.function))
        << reference::NameOf(band.function) << " band [2^" << band.low << ", 2^" << band.high
        << ") at " << std::hexfloat << worst[b].at;
  }
}

#endif

// The reduction's table is 2/pi.
TEST(HelperReference, TheTableOfTwoOverPiIsTwoOverPi) {
  constexpr int kLeadingWords = calc::kTwoOverPiLeadingZeroBits / 64;
  const auto table_words = static_cast<int>(std::size(calc::kTwoOverPiWords)) - kLeadingWords;
  const std::vector<std::uint64_t> words = reference::TwoOverPiWords(table_words);
  for (int i = 0; i < kLeadingWords; ++i) EXPECT_EQ(calc::kTwoOverPiWords[i], 0u);
  for (int i = 0; i < table_words; ++i) {
    EXPECT_EQ(calc::kTwoOverPiWords[i + kLeadingWords], words[static_cast<std::size_t>(i)])
        << "word " << i;
  }
}

// ---------------------------------------------------------------------------
// ComputeU

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The outcomes of pairs that end normally, from one run.
std::vector<Outcome> ComputeAll(const Pairs& pairs) {
  const ProbeRun run = RunProbe(kComputeProbe, {"-"}, PairLines(pairs));
  EXPECT_EQ(run.exit_status, 0) << run.error;
  std::vector<Outcome> outcomes = Outcomes(run.lines);
  EXPECT_EQ(outcomes.size(), pairs.size());
  return outcomes;
}

// The outcome of one pair in a process of its own: a fault ends it.
Outcome ComputeOne(double x, double y) {
  const ProbeRun run = RunProbe(kComputeProbe, {"-"}, PairLines({{x, y}}));
  if (run.exit_status == 0 && run.lines.size() == 1) {
    const std::vector<Outcome> outcomes = Outcomes(run.lines);
    if (outcomes.size() == 1) return outcomes[0];
  }
  Outcome outcome;
  const auto report = testing_support::ParseErrorReport(run.error);
  EXPECT_TRUE(report.has_value()) << run.error;
  EXPECT_TRUE(run.lines.empty());
  outcome.fault = report ? report->number : 1;
  EXPECT_EQ(run.exit_status, static_cast<int>(outcome.fault));
  return outcome;
}

struct Tally {
  int pairs = 0;
  int faults = 0;
  int neighbours = 0;  // Z or Q one binary64 step from the reference, accepted
};

std::string Describe(double x, double y) {
  char text[96];
  (void)std::snprintf(text, sizeof text, "x = %.17g (%a), y = %.17g (%a)", x, y, x, y);
  return text;
}

// Checks each step against the reference, each from the formula's own stored
// value before it.
void ExpectAsReference(double x, double y, const Outcome& outcome, Tally& tally) {
  ++tally.pairs;
  const std::string pair = Describe(x, y);
  const unsigned expected_fault = ExpectedFault(x, y);
  if (outcome.fault != 0 || expected_fault != 0) {
    ++tally.faults;
    EXPECT_EQ(outcome.fault, expected_fault) << pair;
    return;
  }
  bool neighbour = false;
  const Step z = reference::ReferenceZ(x, y);
  EXPECT_TRUE(reference::Matches(z, outcome.z, neighbour))
      << pair << ": Z " << outcome.z << ", reference " << z.stored;
  tally.neighbours += neighbour ? 1 : 0;
  const Step q = reference::ReferenceQ(outcome.z);
  EXPECT_TRUE(reference::Matches(q, outcome.q, neighbour))
      << pair << ": Q " << outcome.q << ", reference " << q.stored;
  tally.neighbours += neighbour ? 1 : 0;
  const Step u = reference::ReferenceU(x, y, outcome.q);
  EXPECT_EQ(Bits(outcome.u), Bits(u.stored))
      << pair << ": U " << outcome.u << ", reference " << u.stored;
}

// Runs the pairs, normal ones in one process, faulting ones (as the
// reference expects them) one process each, at most `fault_runs_per_kind` of
// each fault number.
Tally CheckPairs(const Pairs& pairs, int fault_runs_per_kind) {
  Pairs normal;
  std::map<unsigned, int> fault_runs;
  Tally tally;
  for (const auto& [x, y] : pairs) {
    const unsigned fault = ExpectedFault(x, y);
    if (fault == 0) {
      normal.emplace_back(x, y);
    } else if (fault_runs[fault]++ < fault_runs_per_kind) {
      ExpectAsReference(x, y, ComputeOne(x, y), tally);
    }
  }
  const std::vector<Outcome> outcomes = ComputeAll(normal);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    ExpectAsReference(normal[i].first, normal[i].second, outcomes[i], tally);
  }
  return tally;
}

// Far from the range where the x87's own reduction holds: next to multiples
// of pi in both branches, and products far beyond 2^63.
TEST(ComputeUReference, HardPairsMatchTheReference) {
  Pairs pairs;
  for (const double k : {1.0, 2.0, 10.0, 1e6}) {
    const double multiple = k * 3.141592653589793;
    for (const double near :
         {multiple, std::nextafter(multiple, 0.0), std::nextafter(multiple, INFINITY)}) {
      pairs.emplace_back(near, 1.0);  // second branch: tan(x)
      pairs.emplace_back(0.0, near);  // first branch: sin(y)
    }
  }
  for (const auto& pair :
       std::vector<std::pair<double, double>>{{0x1p64, 1},
                                              {0x1p64, 3},
                                              {0x1p1023, 0x1p1000},
                                              {1.7976931348623157e308, 1.7976931348623157e308},
                                              {1e300, 3e299},
                                              {0x1p62, 0.5},
                                              {1.5, 2.2},
                                              {2.6, 0.2}}) {
    pairs.push_back(pair);
  }
  const Tally tally = CheckPairs(pairs, static_cast<int>(pairs.size()));
  EXPECT_EQ(tally.pairs, static_cast<int>(pairs.size()));
  std::printf("hard pairs: %d checked, %d of them faults, %d neighbours accepted\n", tally.pairs,
              tally.faults, tally.neighbours);
}

TEST(ComputeUReference, RandomPairsPerBandMatchTheReference) {
  std::mt19937_64 random(reference::kRandomPairsSeed);
  for (const PairBand& band : reference::kRandomPairBands) {
    const Pairs pairs = reference::DrawPairs(random, band, reference::kRandomPairsPerBranch);
    const Tally tally = CheckPairs(pairs, kFaultRunsPerKind);
    std::printf("pairs in [2^%d, 2^%d): %d checked, %d of them faults, %d neighbours accepted\n",
                band.low, band.high, tally.pairs, tally.faults, tally.neighbours);
  }
}

}  // namespace
