// FormatReal against glibc snprintf("%.*f") and std::to_chars (fixed) with the
// same decimals on the same values. Each run formats a whole set; the
// "per_value" counter is the time for one value.

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "report/format_real.h"

namespace {

struct Number {
  double value;
  int decimals;
};

using Set = std::vector<Number>;

constexpr std::size_t kSetSize = 1000;

// The numbers of the program's two report lines.
Set ReportSet() {
  return {{1.5, 1},
          {2.2, 1},
          {1.2668629615046856, 3},
          {2.033241275211179, 3},
          {3.7, 3},
          {2.6, 1},
          {0.2, 1},
          {0.8303747425960853, 3},
          {0.5725618302516685, 3},
          {2.8000000000000003, 3}};
}

Set RandomSet() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> values(1e-3, 1e6);
  Set set;
  for (std::size_t i = 0; i < kSetSize; ++i) set.push_back({values(random), 3});
  return set;
}

// Every bit pattern from 1e200 to the largest finite value equally likely.
Set HugeSet() {
  std::mt19937_64 random(2);
  std::uniform_int_distribution<std::uint64_t> bits(
      std::bit_cast<std::uint64_t>(1e200),
      std::bit_cast<std::uint64_t>(std::numeric_limits<double>::max()));
  Set set;
  for (std::size_t i = 0; i < kSetSize; ++i)
    set.push_back({std::bit_cast<double>(bits(random)), 3});
  return set;
}

void CountPerValue(benchmark::State& state, const Set& set) {
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(set.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BenchFormatReal(benchmark::State& state, const Set& set) {
  for ([[maybe_unused]] auto _ : state) {
    for (const Number& number : set) {
      std::array<char, report::kMaxRealText> text;
      benchmark::DoNotOptimize(report::FormatReal(number.value, number.decimals, 0, text));
      benchmark::DoNotOptimize(text.data());
    }
  }
  CountPerValue(state, set);
}

void BenchSnprintf(benchmark::State& state, const Set& set) {
  char buffer[400];
  for ([[maybe_unused]] auto _ : state) {
    for (const Number& number : set) {
      const int length =
          std::snprintf(buffer, sizeof buffer, "%.*f", number.decimals, number.value);
      benchmark::DoNotOptimize(length);
      benchmark::DoNotOptimize(buffer);
    }
  }
  CountPerValue(state, set);
}

void BenchToChars(benchmark::State& state, const Set& set) {
  char buffer[400];
  for ([[maybe_unused]] auto _ : state) {
    for (const Number& number : set) {
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, number.value,
                                        std::chars_format::fixed, number.decimals);
      benchmark::DoNotOptimize(result.ptr);
    }
  }
  CountPerValue(state, set);
}

}  // namespace

int main(int argc, char** argv) {
  struct NamedSet {
    const char* name;
    Set set;
  };
  static const NamedSet sets[] = {
      {"report", ReportSet()}, {"random", RandomSet()}, {"huge", HugeSet()}};
  for (const NamedSet& named : sets) {
    const std::string name = named.name;
    benchmark::RegisterBenchmark(("FormatReal/" + name).c_str(), BenchFormatReal, named.set);
    benchmark::RegisterBenchmark(("snprintf/" + name).c_str(), BenchSnprintf, named.set);
    benchmark::RegisterBenchmark(("to_chars/" + name).c_str(), BenchToChars, named.set);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
