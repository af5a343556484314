// FormatReal against glibc snprintf("%.*f") and std::to_chars (fixed) with the
// same decimals on the same values. Each iteration formats a whole set; the
// "per_value" counter is the time for one value. Each peer's row carries
// "FormatReal_speedup": its time over FormatReal's on that set, both from the
// same iterations (bench/against_peer.h). The library's own flags choose the
// output (--benchmark_format=json, --benchmark_out, --benchmark_repetitions).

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

#include "bench/against_peer.h"
#include "report/format_real.h"

namespace {

struct Number {
  double value;
  int decimals;
};

using Set = std::vector<Number>;

// The numbers of the program's two report lines, over and over.
Set ReportSet() {
  const Number report[] = {{1.5, 1},
                           {2.2, 1},
                           {1.2668629615046856, 3},
                           {2.033241275211179, 3},
                           {3.7, 3},
                           {2.6, 1},
                           {0.2, 1},
                           {0.8303747425960853, 3},
                           {0.5725618302516685, 3},
                           {2.8000000000000003, 3}};
  Set set;
  while (set.size() < bench::kSetSize) set.insert(set.end(), std::begin(report), std::end(report));
  return set;
}

Set RandomSet() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> values(1e-3, 1e6);
  Set set;
  for (std::size_t i = 0; i < bench::kSetSize; ++i) set.push_back({values(random), 3});
  return set;
}

// Every bit pattern from 1e200 to the largest finite value equally likely.
Set HugeSet() {
  std::mt19937_64 random(2);
  std::uniform_int_distribution<std::uint64_t> bits(
      std::bit_cast<std::uint64_t>(1e200),
      std::bit_cast<std::uint64_t>(std::numeric_limits<double>::max()));
  Set set;
  for (std::size_t i = 0; i < bench::kSetSize; ++i)
    set.push_back({std::bit_cast<double>(bits(random)), 3});
  return set;
}

void FormatRealOver(const Set& set) {
  for (const Number& number : set) {
    std::array<char, report::kMaxRealText> text;
    benchmark::DoNotOptimize(report::FormatReal(number.value, number.decimals, 0, text));
    benchmark::DoNotOptimize(text.data());
  }
}

void SnprintfOver(const Set& set) {
  char buffer[400];
  for (const Number& number : set) {
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", number.decimals, number.value);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(buffer);
  }
}

void ToCharsOver(const Set& set) {
  char buffer[400];
  for (const Number& number : set) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number.value,
                                      std::chars_format::fixed, number.decimals);
    benchmark::DoNotOptimize(result.ptr);
  }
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
    const Set& set = named.set;
    const auto own = [&set] { FormatRealOver(set); };
    benchmark::RegisterBenchmark(
        ("FormatReal/" + name).c_str(),
        [&set, own](benchmark::State& state) { bench::TimeAlone(state, set.size(), own); });
    benchmark::RegisterBenchmark(("to_chars/" + name).c_str(), [&set,
                                                                own](benchmark::State& state) {
      bench::TimeAgainstPeer(state, set.size(), "FormatReal", own, [&set] { ToCharsOver(set); });
    });
    benchmark::RegisterBenchmark(("snprintf/" + name).c_str(), [&set,
                                                                own](benchmark::State& state) {
      bench::TimeAgainstPeer(state, set.size(), "FormatReal", own, [&set] { SnprintfOver(set); });
    });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
