// FormatReal against glibc snprintf("%.*f") and std::to_chars (fixed) with the
// same decimals on the same values. Each run formats a whole set; the
// "per_value" counter is the time for one value. At the end, how many times
// faster FormatReal is than each peer on each set, from this run's medians
// (or single runs without repetitions).

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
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

constexpr const char* kSetNames[] = {"report", "random", "huge"};
constexpr const char* kPeers[] = {"to_chars", "snprintf"};

// The console output, then the ratios of the peers' times to FormatReal's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!run.error_occurred && (median || single)) {
        times_[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    for (const char* peer : kPeers) {
      out << "FormatReal against " << peer << ":";
      for (const char* set : kSetNames) {
        const auto own = times_.find(std::string("FormatReal/") + set);
        const auto other = times_.find(std::string(peer) + "/" + set);
        if (own == times_.end() || other == times_.end()) continue;
        char ratio[32];
        (void)std::snprintf(ratio, sizeof ratio, " %s %.2fx", set, other->second / own->second);
        out << ratio;
      }
      out << "\n";
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  struct NamedSet {
    const char* name;
    Set set;
  };
  static const NamedSet sets[] = {
      {kSetNames[0], ReportSet()}, {kSetNames[1], RandomSet()}, {kSetNames[2], HugeSet()}};
  for (const NamedSet& named : sets) {
    const std::string name = named.name;
    benchmark::RegisterBenchmark(("FormatReal/" + name).c_str(), BenchFormatReal, named.set);
    benchmark::RegisterBenchmark(("snprintf/" + name).c_str(), BenchSnprintf, named.set);
    benchmark::RegisterBenchmark(("to_chars/" + name).c_str(), BenchToChars, named.set);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
