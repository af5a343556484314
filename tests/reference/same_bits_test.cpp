// The formula over the MPFR layer gives the same bits on every processor:
// this build's compute-probe against the arm64 build's, both under their
// emulators, on the random bands' pairs. Every line of Z, Q and U agrees, and
// every sampled fault is the same run-time error.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "mpfr_reference.h"
#include "probe_run.h"
#include "tests/support/error_report_form.h"

namespace {

using reference::PairBand;
using reference::ProbeRun;

const testing_support::Probe kThisBuild("compute-probe");
const testing_support::Probe kArm64Build =
    testing_support::Probe::OfBuild(ARM64_BUILD_DIR, "compute-probe", ARM64_RUNNER);

// The run-time error that ended a run, or 0.
unsigned FaultOf(const ProbeRun& run) {
  if (run.exit_status == 0) return 0;
  const auto report = testing_support::ParseErrorReport(run.error);
  EXPECT_TRUE(report.has_value()) << run.error;
  return report ? report->number : 1;
}

TEST(MpfrLayer, GivesTheArm64BuildsBitsOnTheRandomBands) {
  std::mt19937_64 random(reference::kRandomPairsSeed);
  for (const PairBand& band : reference::kRandomPairBands) {
    const auto [normal, faulting] = reference::PartByExpectedFault(
        reference::DrawPairs(random, band, reference::kRandomPairsPerBranch), FAULT_RUNS_PER_KIND);
    const std::string input = reference::PairLines(normal);
    const ProbeRun here = reference::RunProbe(kThisBuild, {"-"}, input);
    const ProbeRun arm64 = reference::RunProbe(kArm64Build, {"-"}, input);
    ASSERT_EQ(here.exit_status, 0) << here.error;
    ASSERT_EQ(arm64.exit_status, 0) << arm64.error;
    ASSERT_EQ(here.lines.size(), normal.size());
    ASSERT_EQ(arm64.lines.size(), normal.size());
    int differing = 0;
    for (std::size_t i = 0; i < normal.size(); ++i) {
      if (here.lines[i] == arm64.lines[i]) continue;
      ++differing;
      ADD_FAILURE() << "x = " << std::hexfloat << normal[i].first << ", y = " << normal[i].second
                    << ": " << here.lines[i] << ", arm64 " << arm64.lines[i];
    }
    // A fault ends the probe: one process per faulting pair and build.
    for (const auto& pair : faulting) {
      const std::string line = reference::PairLines({pair});
      const unsigned fault_here = FaultOf(reference::RunProbe(kThisBuild, {"-"}, line));
      EXPECT_NE(fault_here, 0u) << std::hexfloat << pair.first << ", " << pair.second;
      EXPECT_EQ(fault_here, FaultOf(reference::RunProbe(kArm64Build, {"-"}, line)))
          << std::hexfloat << pair.first << ", " << pair.second;
    }
    std::printf("pairs in [2^%d, 2^%d): %zu alike of %zu; %zu faulting pairs compared\n", band.low,
                band.high, normal.size() - static_cast<std::size_t>(differing), normal.size(),
                faulting.size());
  }
}

}  // namespace
