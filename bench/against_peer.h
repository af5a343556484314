#pragma once
// The benchmarks' two kinds of row, on Google Benchmark's own interface: one
// function of the program timed alone, and a peer timed with the program's
// function beside it in the same iterations, so that the peer's row carries
// the ratio of the two as a counter. Every reporter the library has (console,
// JSON, CSV, --benchmark_out) shows the counter, and with repetitions it
// aggregates it like the times.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench {

// Inputs in a set: each iteration of a row runs over a whole set.
inline constexpr std::size_t kSetSize = 1000;

// A set uniform in (-scale - spread, -scale] and [scale, scale + spread),
// signs alternating, each value `make(v)` of a double: both layers' sine and
// cosine rows run on the same arguments.
template <class Make>
auto Spread(double scale, double spread, Make make) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> offset(0, spread);
  std::vector<decltype(make(scale))> values;
  for (std::size_t i = 0; i < kSetSize; ++i) {
    const double v = scale + offset(random);
    values.push_back(make(i % 2 == 0 ? v : -v));
  }
  return values;
}

// The time for one of an iteration's `count` inputs, as the "per_value" counter.
inline void CountPerValue(benchmark::State& state, std::size_t count) {
  state.counters["per_value"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// The row of a function of the program: `run` over the set, timed alone.
template <class Run>
void TimeAlone(benchmark::State& state, std::size_t count, Run run) {
  for ([[maybe_unused]] auto _ : state) run();
  CountPerValue(state, count);
}

// The row of a peer of `own_name`: the library times `peer` over the set,
// and `own` runs over the same set beside it with the library's timer paused,
// in each iteration where its time so far is behind the peer's, so that a
// slow function of the program does not multiply the row's run time. The
// counter "<own_name>_speedup" is the peer's mean time over own's, both read
// from one clock in the same stretch of iterations: how many times faster
// the program's function is (below 1: slower). The two take turns going
// first, so that neither always finds the caches as the other left them.
// Each pause adds about half a microsecond to the peer's row (2% of its
// fastest iterations here, fsincos and binary64_libm), and nothing to the
// ratio.
template <class Own, class Peer>
void TimeAgainstPeer(benchmark::State& state, std::size_t count, const std::string& own_name,
                     Own own, Peer peer) {
  using Clock = std::chrono::steady_clock;
  using Seconds = std::chrono::duration<double>;
  Clock::duration own_time{};
  Clock::duration peer_time{};
  std::int64_t own_runs = 0;
  const auto time_own = [&] {
    state.PauseTiming();
    const Clock::time_point start = Clock::now();
    own();
    own_time += Clock::now() - start;
    ++own_runs;
    state.ResumeTiming();
  };
  for ([[maybe_unused]] auto _ : state) {
    const bool with_own = own_time <= peer_time;
    const bool own_first = own_runs % 2 == 0;
    if (with_own && own_first) time_own();
    const Clock::time_point start = Clock::now();
    peer();
    peer_time += Clock::now() - start;
    if (with_own && !own_first) time_own();
  }
  CountPerValue(state, count);
  if (own_runs > 0 && own_time.count() > 0) {
    const double peer_mean = Seconds(peer_time).count() / static_cast<double>(state.iterations());
    const double own_mean = Seconds(own_time).count() / static_cast<double>(own_runs);
    state.counters[own_name + "_speedup"] = benchmark::Counter(peer_mean / own_mean);
  }
}

}  // namespace bench
