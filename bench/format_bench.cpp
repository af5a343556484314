// FormatReal against glibc snprintf("%.*f") and std::to_chars (fixed) with the
// same decimals on the same values. Each run formats a whole set; the
// "per_value" counter is the time for one value, and "FormatReal_speedup" how
// many times faster FormatReal is than the run's implementation on that set.
// The library's own flags choose the output (--benchmark_format,
// --benchmark_out); in the console format the speed-ups against each peer on
// each set follow the table, from this run's medians (or single runs without
// repetitions).

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "report/format_real.h"

// The library's flags, as Initialize has set them. Its header offers a factory
// for the display's reporter only.
namespace benchmark {
extern std::string FLAGS_benchmark_format;
extern std::string FLAGS_benchmark_out;
extern std::string FLAGS_benchmark_out_format;
extern bool FLAGS_benchmark_counters_tabular;
}  // namespace benchmark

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

constexpr const char* kOwn = "FormatReal";
constexpr const char* kSetNames[] = {"report", "random", "huge"};
constexpr const char* kPeers[] = {"to_chars", "snprintf"};
// A run's time over FormatReal's on the same set: how many times faster
// FormatReal is.
constexpr const char* kSpeedupCounter = "FormatReal_speedup";

// Passes the runs on to the reporter the flags ask for, each with the speed-up
// counter: its time over FormatReal's on the same set, in the same repetition
// or the same mean or median (other aggregates have none). The runs are held
// until the end, so that each finds FormatReal's time in whatever order they
// came (a filter, random interleaving), and then reach the reporter in one
// batch: the CSV reporter takes its columns from the first batch it gets. In
// the console format the speed-ups of the medians (or of single runs without
// repetitions) follow the table as lines.
class SpeedupReporter : public benchmark::BenchmarkReporter {
 public:
  SpeedupReporter(std::unique_ptr<BenchmarkReporter> inner, bool summary)
      : inner_(std::move(inner)), summary_(summary) {}

  bool ReportContext(const Context& context) override {
    // The library hands the output streams (a file for --benchmark_out) to
    // this reporter, the one it knows of.
    inner_->SetOutputStream(&GetOutputStream());
    inner_->SetErrorStream(&GetErrorStream());
    return inner_->ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    runs_.insert(runs_.end(), runs.begin(), runs.end());
  }

  void Finalize() override {
    std::map<std::string, double> own_times;
    for (const Run& run : runs_) {
      if (HasSpeedup(run) && Implementation(run) == kOwn)
        own_times[Key(run)] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> summary_speedups;
    for (Run& run : runs_) {
      const auto own = own_times.find(Key(run));
      if (!HasSpeedup(run) || own == own_times.end()) continue;
      const double speedup = run.GetAdjustedRealTime() / own->second;
      run.counters[kSpeedupCounter] = benchmark::Counter(speedup);
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if ((aggregate && run.aggregate_name == "median") || (!aggregate && run.repetitions <= 1)) {
        summary_speedups[run.run_name.function_name] = speedup;
      }
    }
    if (!runs_.empty()) inner_->ReportRuns(runs_);
    inner_->Finalize();
    if (summary_) PrintSummary(summary_speedups);
  }

 private:
  static bool HasSpeedup(const Run& run) {
    if (run.error_occurred) return false;
    return run.run_type != Run::RT_Aggregate || run.aggregate_name == "mean" ||
           run.aggregate_name == "median";
  }

  // "FormatReal" of "FormatReal/report".
  static std::string Implementation(const Run& run) {
    const std::string& name = run.run_name.function_name;
    return name.substr(0, name.find('/'));
  }

  // The set, and the repetition or the aggregate the run is.
  static std::string Key(const Run& run) {
    const std::string& name = run.run_name.function_name;
    const std::string set = name.substr(name.find('/') + 1);
    if (run.run_type == Run::RT_Aggregate) return set + " " + run.aggregate_name;
    return set + " #" + std::to_string(run.repetition_index);
  }

  void PrintSummary(const std::map<std::string, double>& speedups) {
    std::ostream& out = GetOutputStream();
    for (const char* peer : kPeers) {
      out << "FormatReal against " << peer << ":";
      for (const char* set : kSetNames) {
        const auto speedup = speedups.find(std::string(peer) + "/" + set);
        if (speedup == speedups.end()) continue;
        char text[32];
        (void)std::snprintf(text, sizeof text, " %s %.2fx", set, speedup->second);
        out << text;
      }
      out << "\n";
    }
  }

  std::unique_ptr<BenchmarkReporter> inner_;
  bool summary_;
  std::vector<Run> runs_;
};

// The reporter of --benchmark_out's file, as the library would make it (the
// library has checked the format already).
std::unique_ptr<benchmark::BenchmarkReporter> FileReporter(const std::string& format) {
  if (format == "console") {
    return std::make_unique<benchmark::ConsoleReporter>(benchmark::FLAGS_benchmark_counters_tabular
                                                            ? benchmark::ConsoleReporter::OO_Tabular
                                                            : benchmark::ConsoleReporter::OO_None);
  }
  if (format == "csv") {
    // Deprecated in the library, but still what the flag asks for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
  }
  return std::make_unique<benchmark::JSONReporter>();
}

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
  SpeedupReporter display(
      std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()),
      benchmark::FLAGS_benchmark_format == "console");
  std::unique_ptr<SpeedupReporter> file;
  if (!benchmark::FLAGS_benchmark_out.empty()) {
    file = std::make_unique<SpeedupReporter>(FileReporter(benchmark::FLAGS_benchmark_out_format),
                                             false);
  }
  benchmark::RunSpecifiedBenchmarks(&display, file.get());
  benchmark::Shutdown();
  return 0;
}
