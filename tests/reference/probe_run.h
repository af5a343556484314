#pragma once
// The probes as the reference suites run them: the whole input on standard
// input, the output back as lines; compute-probe's pairs and outcomes in its
// batch form ("-": one pair a line in, "Z=... Q=... U=..." a line out, until a
// fault ends the run); and the random pairs both suites draw.

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/probe.h"

namespace reference {

using Pairs = std::vector<std::pair<double, double>>;

struct ProbeRun {
  int exit_status = -1;            // -1: ended by a signal
  std::vector<std::string> lines;  // standard output, line ends (CR LF or LF) removed
  std::string error;
};

// Runs the probe with the arguments and `input` as its standard input.
ProbeRun RunProbe(const testing_support::Probe& probe, const std::vector<std::string>& arguments,
                  const std::string& input);

// The pairs as compute-probe's batch input: x and y by their bits in hex.
std::string PairLines(const Pairs& pairs);

struct Outcome {
  unsigned fault = 0;  // the run-time error that ended the run, or 0
  double z = 0;
  double q = 0;
  double u = 0;
};

// The outcomes of compute-probe's lines, up to the first line that is none.
std::vector<Outcome> Outcomes(const std::vector<std::string>& lines);

// Both arguments' exponents in [low, high).
struct PairBand {
  int low;
  int high;
};

// The bands of random pairs, from tiny to the edge of overflow, and how many
// pairs each branch gets per band.
inline const std::vector<PairBand> kRandomPairBands = {
    {-600, -500}, {-20, 0}, {0, 4}, {4, 20}, {20, 40}, {40, 63}, {63, 1020}, {1020, 1024}};
inline constexpr int kRandomPairsPerBranch = 400;
inline constexpr std::mt19937_64::result_type kRandomPairsSeed = 7;

// `per_branch` pairs in each branch from the band: from every two draws the
// smaller first (x < y), then the larger first; one in eight draws negative.
Pairs DrawPairs(std::mt19937_64& random, const PairBand& band, int per_branch);

}  // namespace reference
