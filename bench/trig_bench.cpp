// The formula's sine and cosine against the bare fsin and fcos instructions
// on the same arguments: ordinary ones (|v| < 10) and large ones (|v| near
// 1e12, where the instruction is no longer accurate). Each run evaluates a
// whole set; the "per_value" counter is the time for one value.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "calc/trigonometry.h"

namespace {

constexpr std::size_t kSetSize = 1000;

long double BareSine(long double v) {
  long double sine = 0;
  asm volatile("fsin" : "=t"(sine) : "0"(v));
  return sine;
}

long double BareCosine(long double v) {
  long double cosine = 0;
  asm volatile("fcos" : "=t"(cosine) : "0"(v));
  return cosine;
}

long double Sine(long double v) { return calc::SineAndCosine(v).sine; }
long double Cosine(long double v) { return calc::SineAndCosine(v).cosine; }

// Uniform in (-scale - spread, -scale] and [scale, scale + spread), signs mixed.
std::vector<long double> Arguments(long double scale, long double spread) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<long double> offset(0, spread);
  std::vector<long double> arguments;
  for (std::size_t i = 0; i < kSetSize; ++i) {
    const long double v = scale + offset(random);
    arguments.push_back(i % 2 == 0 ? v : -v);
  }
  return arguments;
}

const std::vector<long double>& Ordinary() {
  static const std::vector<long double> arguments = Arguments(0, 10);
  return arguments;
}

const std::vector<long double>& Large() {
  static const std::vector<long double> arguments = Arguments(1e12L, 1e9L);
  return arguments;
}

template <long double (*kFunction)(long double), const std::vector<long double>& (*kSet)()>
void Evaluate(benchmark::State& state) {
  const std::vector<long double>& arguments = kSet();
  for (auto _ : state) {
    for (const long double v : arguments) benchmark::DoNotOptimize(kFunction(v));
  }
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(arguments.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(Evaluate<BareSine, Ordinary>)->Name("fsin/ordinary");
BENCHMARK(Evaluate<Sine, Ordinary>)->Name("Sine/ordinary");
BENCHMARK(Evaluate<BareCosine, Ordinary>)->Name("fcos/ordinary");
BENCHMARK(Evaluate<Cosine, Ordinary>)->Name("Cosine/ordinary");
BENCHMARK(Evaluate<BareSine, Large>)->Name("fsin/near_1e12");
BENCHMARK(Evaluate<Sine, Large>)->Name("Sine/near_1e12");
BENCHMARK(Evaluate<BareCosine, Large>)->Name("fcos/near_1e12");
BENCHMARK(Evaluate<Cosine, Large>)->Name("Cosine/near_1e12");

}  // namespace

BENCHMARK_MAIN();
