/*
 * Carries doubles to and from a probe process as the hex of their 64 bits, so no decimal rounding
 * can alter a value. Pairs are drawn, turned into input lines, fed to one child run, and its
 * output lines are parsed back into outcomes. An outcome belongs to a pair only by its position.
 */
#include "probe_run.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tests/support/text.h"

namespace reference {

ProbeRun RunProbe(const testing_support::Probe& probe, const std::vector<std::string>& arguments,
                  const std::string& input) {
  const testing_support::ChildResult child =
      probe.Run(arguments, testing_support::ErrorTarget::kPipe, input);
  ProbeRun run;
  run.exit_status = child.exited ? child.exit_status : -1;
  for (std::string line : testing_support::SplitLines(child.output, "\n")) {
    // A Windows C runtime writes CR LF in text mode.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    run.lines.push_back(line);
  }
  run.error = child.error;
  return run;
}

std::string PairLines(const Pairs& pairs) {
  std::string lines;
  // A line takes 34 characters and the terminator: two 16-digit numbers, a space and a newline.
  char line[48];
  for (const auto& [x, y] : pairs) {
    (void)std::snprintf(line, sizeof line, "%016" PRIX64 " %016" PRIX64 "\n",
                        std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y));
    lines += line;
  }
  return lines;
}

std::vector<Outcome> Outcomes(const std::vector<std::string>& lines) {
  std::vector<Outcome> outcomes;
  for (const std::string& line : lines) {
    unsigned long long z = 0;
    unsigned long long q = 0;
    unsigned long long u = 0;
    // Stopping rather than skipping keeps outcome i matched to input pair i.
    if (std::sscanf(line.c_str(), "Z=%llX Q=%llX U=%llX", &z, &q, &u) != 3) break;
    outcomes.push_back({0, std::bit_cast<double>(static_cast<std::uint64_t>(z)),
                        std::bit_cast<double>(static_cast<std::uint64_t>(q)),
                        std::bit_cast<double>(static_cast<std::uint64_t>(u))});
  }
  return outcomes;
}

Pairs DrawPairs(std::mt19937_64& random, const PairBand& band, int per_branch) {
  // The distribution includes both ends, so high - 1 keeps the band half-open.
  std::uniform_int_distribution<int> exponent(band.low, band.high - 1);
  auto draw = [&]() {
    // The top 52 bits fill the fraction exactly, giving [1, 2); a significand of 1.5 with exponent
    // 3 yields 12.
    const double significand = 1 + static_cast<double>(random() >> 12) * 0x1p-52;
    const double v = std::ldexp(significand, exponent(random));
    return random() % 8 == 0 ? -v : v;
  };
  Pairs pairs;
  for (int i = 0; i < per_branch; ++i) {
    const double a = draw();
    const double b = draw();
    pairs.emplace_back(std::min(a, b), std::max(a, b));  // first branch
    pairs.emplace_back(std::max(a, b), std::min(a, b));  // second branch
  }
  return pairs;
}

}  // namespace reference
