// The MPFR layer's logarithm, exponential, sine and cosine, through the
// extended arithmetic's contract (calc/extended.h), against MPFR's own
// correctly rounded functions at 64 bits on the same arguments: what the
// layer's fast paths are for. Two peers each:
//   mpfr_log, mpfr_exp, mpfr_sin_cos         with MPFR's constants (ln 2, pi)
//                                            computed once and cached
//   ..._first_use                            both sides with the cache emptied
//                                            before each call, as in a run,
//                                            which calls each function once or
//                                            twice
// The layer's side includes its fault tests; a fast path that declines falls
// back on MPFR within the same call. Each peer's row carries
// "<operation>_speedup" (bench/against_peer.h).

#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bench/against_peer.h"
#include "calc/extended.h"

namespace {

using Arguments = std::vector<calc::Extended>;

// Uniform in [low, high).
Arguments Uniform(double low, double high, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> values(low, high);
  Arguments arguments;
  for (std::size_t i = 0; i < bench::kSetSize; ++i)
    arguments.push_back(calc::ToExtended(values(random)));
  return arguments;
}

// Every positive finite binary64 bit pattern equally likely: what a Z may be.
Arguments AnyPositive(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<std::uint64_t> bits(
      1, std::bit_cast<std::uint64_t>(std::numeric_limits<double>::max()));
  Arguments arguments;
  for (std::size_t i = 0; i < bench::kSetSize; ++i)
    arguments.push_back(calc::ToExtended(std::bit_cast<double>(bits(random))));
  return arguments;
}

// What ComputeU hands the exponential: a third of a logarithm (|a| < 249).
Arguments ThirdsOfLogarithms(const Arguments& of) {
  Arguments arguments;
  for (const calc::Extended& v : of)
    arguments.push_back(calc::NaturalLogarithm(v) / calc::ToExtended(3));
  return arguments;
}

Arguments Spread(double scale, double spread) {
  return bench::Spread(scale, spread, [](double v) { return calc::ToExtended(v); });
}

// A 64-bit MPFR number of the peer's.
class Number {
 public:
  Number() { mpfr_init2(value_, 64); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  ~Number() { mpfr_clear(value_); }
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// One operation of both sides on one argument.
struct Operation {
  const char* own_name;
  const char* peer_name;
  void (*own)(const calc::Extended& v);
  void (*peer)(Number& result, Number& second, const calc::Extended& v);
};

const Operation kOperations[] = {
    {"NaturalLogarithm", "mpfr_log",
     [](const calc::Extended& v) { benchmark::DoNotOptimize(calc::NaturalLogarithm(v)); },
     [](Number& result, Number&, const calc::Extended& v) {
       benchmark::DoNotOptimize(mpfr_log(result.get(), v.get(), MPFR_RNDN));
     }},
    {"Exponential", "mpfr_exp",
     [](const calc::Extended& v) { benchmark::DoNotOptimize(calc::Exponential(v)); },
     [](Number& result, Number&, const calc::Extended& v) {
       benchmark::DoNotOptimize(mpfr_exp(result.get(), v.get(), MPFR_RNDN));
     }},
    {"SineAndCosine", "mpfr_sin_cos",
     [](const calc::Extended& v) { benchmark::DoNotOptimize(calc::SineAndCosine(v)); },
     [](Number& sine, Number& cosine, const calc::Extended& v) {
       benchmark::DoNotOptimize(mpfr_sin_cos(sine.get(), cosine.get(), v.get(), MPFR_RNDN));
     }},
};

struct Band {
  const Operation& operation;
  const char* name;
  Arguments arguments;
};

void Register(const Band& band) {
  const Operation& operation = band.operation;
  const Arguments& arguments = band.arguments;
  const std::string band_name = std::string("/") + band.name;
  const auto own = [&operation, &arguments] {
    for (const calc::Extended& v : arguments) operation.own(v);
  };
  const auto own_first_use = [&operation, &arguments] {
    for (const calc::Extended& v : arguments) {
      mpfr_free_cache();
      operation.own(v);
    }
  };
  benchmark::RegisterBenchmark((operation.own_name + band_name).c_str(),
                               [own, &arguments](benchmark::State& state) {
                                 bench::TimeAlone(state, arguments.size(), own);
                               });
  benchmark::RegisterBenchmark((operation.peer_name + band_name).c_str(),
                               [own, &operation, &arguments](benchmark::State& state) {
                                 Number result;
                                 Number second;
                                 bench::TimeAgainstPeer(state, arguments.size(), operation.own_name,
                                                        own, [&] {
                                                          for (const calc::Extended& v : arguments)
                                                            operation.peer(result, second, v);
                                                        });
                               });
  benchmark::RegisterBenchmark(
      (operation.peer_name + std::string("_first_use") + band_name).c_str(),
      [own_first_use, &operation, &arguments](benchmark::State& state) {
        Number result;
        Number second;
        bench::TimeAgainstPeer(state, arguments.size(), operation.own_name, own_first_use, [&] {
          for (const calc::Extended& v : arguments) {
            mpfr_free_cache();
            operation.peer(result, second, v);
          }
        });
      });
}

// Registered before main, as the BENCHMARK macros register theirs.
const bool kRegistered = [] {
  static const Arguments any_positive = AnyPositive(3);
  static const Band bands[] = {
      {kOperations[0], "ordinary", Uniform(1.0 / 16, 16, 4)},
      {kOperations[0], "any_positive", any_positive},
      {kOperations[1], "ordinary", ThirdsOfLogarithms(Uniform(1.0 / 16, 16, 5))},
      {kOperations[1], "thirds_of_logarithms", ThirdsOfLogarithms(any_positive)},
      {kOperations[2], "ordinary", Spread(0, 10)},
      {kOperations[2], "near_1e12", Spread(1e12, 1e9)},
  };
  for (const Band& band : bands) Register(band);
  return true;
}();

}  // namespace
