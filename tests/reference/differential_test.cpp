// The formula over its two extended layers on one machine: the x87's own
// arithmetic against GNU MPFR at 64 bits, both under the program's start-up,
// over the reference's random bands. Z, Q and U agree bit for bit except
// where the reference lies within its tolerance of a binary64 rounding
// boundary, and every fault is the same. How many pairs differ, and by how
// many binary64 steps, is printed per band, for the record.

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mpfr_reference.h"
#include "probe_run.h"
#include "tests/support/error_report_form.h"
#include "tests/support/probe.h"

namespace {

using reference::Outcome;
using reference::PairBand;
using reference::Pairs;

const testing_support::Probe kX87ComputeProbe("compute-probe");
const testing_support::Probe kMpfrComputeProbe("compute-probe-mpfr");

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Binary64 steps between two values of one sign.
std::uint64_t StepsApart(double a, double b) {
  return Bits(a) > Bits(b) ? Bits(a) - Bits(b) : Bits(b) - Bits(a);
}

// Runs `probe -` on the pairs; one outcome per line it printed, then the
// fault that ended it, if any.
std::vector<Outcome> RunProbe(const testing_support::Probe& probe, const Pairs& pairs) {
  const reference::ProbeRun run = reference::RunProbe(probe, {"-"}, reference::PairLines(pairs));
  std::vector<Outcome> outcomes = reference::Outcomes(run.lines);
  if (run.exit_status > 0) {
    const auto report = testing_support::ParseErrorReport(run.error);
    EXPECT_TRUE(report.has_value()) << run.error;
    outcomes.push_back({report ? report->number : 1, 0, 0, 0});
  }
  return outcomes;
}

struct Differences {
  int pairs = 0;        // pairs where Z, Q or U differ at all
  std::uint64_t z = 0;  // the most binary64 steps apart, per value
  std::uint64_t q = 0;
  std::uint64_t u = 0;
};

// Where two stored values differ, both must be the reference's value or its
// neighbour across a rounding boundary the extended value lies next to.
void ExpectBothAccepted(const reference::Step& step, double x87, double mpfr,
                        const std::string& what) {
  bool neighbour = false;
  EXPECT_TRUE(reference::Matches(step, x87, neighbour)) << what << " x87 " << x87;
  EXPECT_TRUE(reference::Matches(step, mpfr, neighbour)) << what << " MPFR " << mpfr;
}

void Compare(double x, double y, const Outcome& x87, const Outcome& mpfr, Differences& tally) {
  char pair[96];
  (void)std::snprintf(pair, sizeof pair, "x = %a, y = %a:", x, y);
  EXPECT_EQ(x87.fault, mpfr.fault) << pair;
  if (x87.fault != 0 || mpfr.fault != 0) return;
  if (Bits(x87.z) == Bits(mpfr.z) && Bits(x87.q) == Bits(mpfr.q) && Bits(x87.u) == Bits(mpfr.u)) {
    return;
  }
  ++tally.pairs;
  tally.z = std::max(tally.z, StepsApart(x87.z, mpfr.z));
  tally.q = std::max(tally.q, StepsApart(x87.q, mpfr.q));
  tally.u = std::max(tally.u, StepsApart(x87.u, mpfr.u));
  ExpectBothAccepted(reference::ReferenceZ(x, y), x87.z, mpfr.z, std::string(pair) + " Z");
  // From a Z that differs on, each layer is held to the reference from its own Z.
  if (Bits(x87.z) == Bits(mpfr.z)) {
    ExpectBothAccepted(reference::ReferenceQ(x87.z), x87.q, mpfr.q, std::string(pair) + " Q");
  }
  if (Bits(x87.q) == Bits(mpfr.q)) {
    EXPECT_EQ(Bits(x87.u), Bits(mpfr.u)) << pair << " U";
  } else {
    EXPECT_EQ(Bits(mpfr.u), Bits(reference::ReferenceU(x, y, mpfr.q).stored)) << pair << " U";
  }
}

TEST(ExtendedLayers, AgreeOnTheRandomBandsBitForBitBesideRoundingBoundaries) {
  std::mt19937_64 random(reference::kRandomPairsSeed);
  for (const PairBand& band : reference::kRandomPairBands) {
    const auto [normal, faulting] = reference::PartByExpectedFault(
        reference::DrawPairs(random, band, reference::kRandomPairsPerBranch), FAULT_RUNS_PER_KIND);
    Differences tally;
    const std::vector<Outcome> x87 = RunProbe(kX87ComputeProbe, normal);
    const std::vector<Outcome> mpfr = RunProbe(kMpfrComputeProbe, normal);
    ASSERT_EQ(x87.size(), normal.size());
    ASSERT_EQ(mpfr.size(), normal.size());
    for (std::size_t i = 0; i < normal.size(); ++i) {
      Compare(normal[i].first, normal[i].second, x87[i], mpfr[i], tally);
    }
    // A fault ends the probe: one process per faulting pair and layer.
    for (const auto& pair : faulting) {
      const std::vector<Outcome> x87_fault = RunProbe(kX87ComputeProbe, {pair});
      const std::vector<Outcome> mpfr_fault = RunProbe(kMpfrComputeProbe, {pair});
      ASSERT_EQ(x87_fault.size(), 1u);
      ASSERT_EQ(mpfr_fault.size(), 1u);
      EXPECT_NE(x87_fault[0].fault, 0u);
      Compare(pair.first, pair.second, x87_fault[0], mpfr_fault[0], tally);
    }
    std::printf(
        "pairs in [2^%d, 2^%d): %zu, %zu of them faults; %d differ, at most "
        "Z %" PRIu64 ", Q %" PRIu64 ", U %" PRIu64 " binary64 steps apart\n",
        band.low, band.high, normal.size() + faulting.size(), faulting.size(), tally.pairs, tally.z,
        tally.q, tally.u);
  }
}

}  // namespace
