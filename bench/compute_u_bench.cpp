// ComputeU over the build's extended arithmetic (the layer this benchmark is
// linked with: bench/CMakeLists.txt builds it once per layer) against the
// same formula in binary64 with the C library's functions, on the report's
// two pairs and on random ones. The peer's row carries "ComputeU_speedup"
// (bench/against_peer.h); with one peer in both layers' runs, the two
// ratios also compare the layers.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/against_peer.h"
#include "calc/compute_u.h"

namespace {

struct Pair {
  double x;
  double y;
};

using Pairs = std::vector<Pair>;

// Z as binary64 works it out: the formula's branch value.
double Binary64Z(const Pair& pair) {
  return pair.x - pair.y < 0 ? std::sqrt(pair.x) + std::sin(pair.y) : std::tan(pair.y * pair.x);
}

double Binary64Formula(const Pair& pair) {
  const double q = std::exp(std::log(Binary64Z(pair)) / 3);
  const double sum = pair.x + pair.y;
  return q < sum ? sum : q;
}

// The program's two pairs, over and over.
const Pairs& ReportPairs() {
  static const Pairs pairs = [] {
    Pairs set;
    while (set.size() < bench::kSetSize) set.insert(set.end(), {{1.5, 2.2}, {2.6, 0.2}});
    return set;
  }();
  return pairs;
}

// x and y uniform in [0, 10), both branches, kept where Z is far inside the
// formula's domain (a Z of zero or below is a run-time error, which would end
// the benchmark): from 10^-3 to 10^3, where binary64 and the extended
// arithmetic agree on its sign.
const Pairs& RandomPairs() {
  static const Pairs pairs = [] {
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> coordinate(0, 10);
    Pairs set;
    while (set.size() < bench::kSetSize) {
      const Pair pair{coordinate(random), coordinate(random)};
      const double z = Binary64Z(pair);
      if (z >= 1e-3 && z <= 1e3) set.push_back(pair);
    }
    return set;
  }();
  return pairs;
}

void ComputeUOver(const Pairs& pairs) {
  for (const Pair& pair : pairs) benchmark::DoNotOptimize(calc::ComputeU(pair.x, pair.y));
}

void Binary64FormulaOver(const Pairs& pairs) {
  for (const Pair& pair : pairs) benchmark::DoNotOptimize(Binary64Formula(pair));
}

template <const Pairs& (*kPairs)()>
void ComputeU(benchmark::State& state) {
  bench::TimeAlone(state, kPairs().size(), [] { ComputeUOver(kPairs()); });
}

template <const Pairs& (*kPairs)()>
void Binary64Libm(benchmark::State& state) {
  bench::TimeAgainstPeer(
      state, kPairs().size(), "ComputeU", [] { ComputeUOver(kPairs()); },
      [] { Binary64FormulaOver(kPairs()); });
}

BENCHMARK(ComputeU<ReportPairs>)->Name("ComputeU/report");
BENCHMARK(Binary64Libm<ReportPairs>)->Name("binary64_libm/report");
BENCHMARK(ComputeU<RandomPairs>)->Name("ComputeU/random");
BENCHMARK(Binary64Libm<RandomPairs>)->Name("binary64_libm/random");

}  // namespace
