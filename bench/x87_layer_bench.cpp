// The x87 layer's sine and cosine, through the extended arithmetic's contract
// (calc/extended.h), against the bare fsincos instruction on the same
// arguments: ordinary ones (|v| < 10) and large ones (|v| near 1e12, where the
// instruction's own reduction is no longer accurate). The peer's row carries
// "SineAndCosine_speedup" (bench/against_peer.h): below 1, the cost of the
// reduction against the digits of 2/pi.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/against_peer.h"
#include "calc/extended.h"
#include "calc/x87.h"

namespace {

using Arguments = std::vector<calc::Extended>;

Arguments Spread(double scale, double spread) {
  return bench::Spread(scale, spread, [](double v) { return calc::ToExtended(v); });
}

const Arguments& Ordinary() {
  static const Arguments arguments = Spread(0, 10);
  return arguments;
}

const Arguments& Large() {
  static const Arguments arguments = Spread(1e12, 1e9);
  return arguments;
}

template <const Arguments& (*kArguments)()>
void SineAndCosineOver() {
  for (const calc::Extended& v : kArguments()) benchmark::DoNotOptimize(calc::SineAndCosine(v));
}

template <const Arguments& (*kArguments)()>
void SineAndCosine(benchmark::State& state) {
  bench::TimeAlone(state, kArguments().size(), SineAndCosineOver<kArguments>);
}

template <const Arguments& (*kArguments)()>
void Fsincos(benchmark::State& state) {
  bench::TimeAgainstPeer(state, kArguments().size(), "SineAndCosine", SineAndCosineOver<kArguments>,
                         [] {
                           for (const long double v : kArguments())
                             benchmark::DoNotOptimize(calc::x87::SineAndCosineOfReduced(v));
                         });
}

BENCHMARK(SineAndCosine<Ordinary>)->Name("SineAndCosine/ordinary");
BENCHMARK(Fsincos<Ordinary>)->Name("fsincos/ordinary");
BENCHMARK(SineAndCosine<Large>)->Name("SineAndCosine/near_1e12");
BENCHMARK(Fsincos<Large>)->Name("fsincos/near_1e12");

}  // namespace
