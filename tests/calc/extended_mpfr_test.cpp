// The MPFR layer's logarithm, exponential, sine and cosine against MPFR's
// own functions, formed as the layer defines them: every 64-bit argument
// gives the same bits, the arguments next to the edges of the fast paths and
// of the extended range included; and the fast paths are taken.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

#include "calc/constants.h"
#include "calc/extended.h"
#include "calc/mpfr_series.h"

namespace {

constexpr mpfr_rnd_t kNearest = MPFR_RNDN;

calc::Extended FromParts(std::uint64_t significand, long exponent, bool negative = false) {
  calc::Extended v;
  (void)mpfr_set_uj_2exp(v.get(), significand, exponent - 64, kNearest);
  if (negative) (void)mpfr_neg(v.get(), v.get(), kNearest);
  return v;
}

// MPFR's operation `compute` at 64 bits in the x87's exponent range, with
// its subnormals: what the layer's result must be.
calc::Extended InExtendedRange(const std::function<int(mpfr_ptr)>& compute) {
  const mpfr_exp_t emin = mpfr_get_emin();
  const mpfr_exp_t emax = mpfr_get_emax();
  (void)mpfr_set_emin(-16444);
  (void)mpfr_set_emax(16384);
  calc::Extended result;
  (void)mpfr_subnormalize(result.get(), compute(result.get()), kNearest);
  (void)mpfr_set_emin(emin);
  (void)mpfr_set_emax(emax);
  return result;
}

// RN64(RN64(ln 2) * log2 v), rounded once: log2 v at 512 bits, the product
// exact, then rounded (a double rounding would need the product within
// 2^-512 of a midpoint).
calc::Extended ReferenceLogarithm(const calc::Extended& v) {
  mpfr_t base_two_logarithm;
  mpfr_t ln2;
  mpfr_t product;
  mpfr_init2(base_two_logarithm, 512);
  mpfr_init2(ln2, 64);
  mpfr_init2(product, 512 + 64);
  (void)mpfr_log2(base_two_logarithm, v.get(), kNearest);
  (void)mpfr_const_log2(ln2, kNearest);
  (void)mpfr_mul(product, base_two_logarithm, ln2, kNearest);
  calc::Extended result;
  (void)mpfr_set(result.get(), product, kNearest);
  mpfr_clears(base_two_logarithm, ln2, product, static_cast<mpfr_ptr>(nullptr));
  return result;
}

calc::Extended ReferenceExponential(const calc::Extended& v) {
  return InExtendedRange([&](mpfr_ptr r) { return mpfr_exp(r, v.get(), kNearest); });
}

void ExpectSameBits(const calc::Extended& argument, const calc::Extended& value,
                    const calc::Extended& expected, const char* function) {
  EXPECT_TRUE(mpfr_equal_p(value.get(), expected.get()) != 0 &&
              mpfr_signbit(value.get()) == mpfr_signbit(expected.get()))
      << function << " of " << mpfr_get_ld(argument.get(), kNearest);
}

// A random 64-bit significand, its top bit set.
std::uint64_t RandomSignificand(std::mt19937_64& random) { return random() | (1ULL << 63); }

// k unit for each k, with two neighbours on either side: where a reduction
// by the unit leaves the least, and its multiple may come out one off.
void AddMultiplesAndNeighbours(std::vector<calc::Extended>& arguments, const calc::Extended& unit,
                               std::initializer_list<long> multiples) {
  for (const long multiple : multiples) {
    calc::Extended v;
    (void)mpfr_mul_si(v.get(), unit.get(), multiple, kNearest);
    arguments.push_back(v);
    calc::Extended below = v;
    calc::Extended above = v;
    for (int step = 0; step < 2; ++step) {
      mpfr_nextbelow(below.get());
      mpfr_nextabove(above.get());
      arguments.push_back(below);
      arguments.push_back(above);
    }
  }
}

enum class Signs { kPositive, kBoth };

// `count` values of random significand, of MPFR exponents in [low, high].
void AddRandomArguments(std::vector<calc::Extended>& arguments, std::mt19937_64::result_type seed,
                        long low, long high, int count, Signs signs) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<long> exponent(low, high);
  for (int i = 0; i < count; ++i) {
    const bool negative = signs == Signs::kBoth && random() % 2 == 0;
    arguments.push_back(FromParts(RandomSignificand(random), exponent(random), negative));
  }
}

// Each literal against MPFR's own value, worked out at 512 bits and rounded
// as the literal's comment says.
TEST(Constants, AreMpfrsOwnRoundings) {
  using calc::constants::Constant;
  using Exact = void (*)(mpfr_ptr);  // the value to 512 bits
  const auto ln2 = [](mpfr_ptr v) { (void)mpfr_const_log2(v, kNearest); };
  const auto log2_e = [](mpfr_ptr v) {
    (void)mpfr_const_log2(v, kNearest);
    (void)mpfr_ui_div(v, 1, v, kNearest);
  };
  const auto half_pi = [](mpfr_ptr v) {
    (void)mpfr_const_pi(v, kNearest);
    (void)mpfr_div_2ui(v, v, 1, kNearest);
  };
  struct Case {
    const char* name;
    Constant literal;
    Exact exact;
    mpfr_prec_t bits;
    mpfr_rnd_t rounding;
  };
  const std::vector<Case> cases = {
      {"ln 2 to 64 bits", calc::constants::kLn2Rounded64, ln2, 64, kNearest},
      {"ln 2", calc::constants::kLn2, ln2, 128, kNearest},
      {"log2(e)", calc::constants::kLog2E, log2_e, 128, kNearest},
      {"pi/2", calc::constants::kHalfPi, half_pi, 128, MPFR_RNDZ},
  };
  for (const Case& c : cases) {
    mpfr_t exact;
    mpfr_t expected;
    mpfr_t literal;
    mpfr_t low_part;
    mpfr_inits2(512, exact, literal, low_part, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(expected, c.bits);
    c.exact(exact);
    (void)mpfr_set(expected, exact, c.rounding);
    (void)mpfr_set_uj_2exp(literal, c.literal.high, c.literal.exponent - 64, kNearest);
    (void)mpfr_set_uj_2exp(low_part, c.literal.low, c.literal.exponent - 128, kNearest);
    (void)mpfr_add(literal, literal, low_part, kNearest);
    EXPECT_TRUE(mpfr_equal_p(literal, expected) != 0) << c.name;
    mpfr_clears(exact, expected, literal, low_part, static_cast<mpfr_ptr>(nullptr));
  }
}

// The logarithm's arguments: the edges of its range and of its reduction,
// and random ones.
std::vector<calc::Extended> LogarithmArguments() {
  std::vector<calc::Extended> arguments;
  // Powers of two, 1 among them: every one from 2^-64 to 2^64, where a
  // product with another ln 2 than the 64-bit one shows (ln 512 among them),
  // and the range's ends, subnormals included.
  for (long exponent = -63; exponent <= 65; ++exponent) {
    arguments.push_back(FromParts(1ULL << 63, exponent));
  }
  for (const long exponent : {-16444L, -16443L, -16381L, -1074L, 16383L, 16384L}) {
    arguments.push_back(FromParts(1ULL << 63, exponent));
  }
  // Next to every power of two of the range, where a logarithm rounded
  // twice (log2 first, at 128 bits) is one unit off for some.
  for (long exponent = -16444 + 63; exponent <= 16384; ++exponent) {
    arguments.push_back(FromParts((1ULL << 63) + 1, exponent));
    arguments.push_back(FromParts(~0ULL, exponent - 1));
  }
  // Next to 1, and on either side of the reduction's edges 3/4 and 3/2.
  constexpr std::uint64_t kThreeQuarters = 0xC000000000000000;
  for (const std::uint64_t steps : {1ULL, 2ULL, 3ULL, 1ULL << 20, 1ULL << 40}) {
    arguments.push_back(FromParts((1ULL << 63) + steps, 1));
    arguments.push_back(FromParts(~0ULL - steps + 1, 0));
    for (const long exponent : {0L, 1L}) {
      arguments.push_back(FromParts(kThreeQuarters + steps, exponent));
      arguments.push_back(FromParts(kThreeQuarters - steps, exponent));
    }
  }
  arguments.push_back(FromParts(~0ULL, 16384));
  arguments.push_back(FromParts((1ULL << 63) + 1, -16444 + 63));
  AddRandomArguments(arguments, 21, -16444 + 63, 16384, 5000, Signs::kPositive);
  AddRandomArguments(arguments, 24, -2, 2, 5000, Signs::kPositive);
  return arguments;
}

TEST(MpfrLayerLogarithm, GivesTheSameBitsAsMpfr) {
  for (const calc::Extended& v : LogarithmArguments()) {
    ExpectSameBits(v, calc::NaturalLogarithm(v), ReferenceLogarithm(v), "ln");
  }
}

// The fast path takes nearly every argument above: the slow path is held to
// the same bits on all of them.
TEST(MpfrLayerLogarithm, SlowPathGivesTheSameBitsAsMpfr) {
  for (const calc::Extended& v : LogarithmArguments()) {
    calc::Extended logarithm;
    (void)calc::LogarithmRoundedOnce(logarithm.get(), v.get());
    ExpectSameBits(v, logarithm, ReferenceLogarithm(v), "slow ln");
  }
}

// The 64-bit x nearest to `multiple` ln 2, and its neighbours `steps` units
// away on either side.
std::vector<calc::Extended> NextToMultipleOfLn2(long multiple, int steps) {
  calc::Extended v;
  mpfr_t exact;
  mpfr_init2(exact, 256);
  (void)mpfr_const_log2(exact, kNearest);
  (void)mpfr_mul_si(exact, exact, multiple, kNearest);
  (void)mpfr_set(v.get(), exact, kNearest);
  mpfr_clear(exact);
  std::vector<calc::Extended> arguments = {v};
  calc::Extended below = v;
  calc::Extended above = v;
  for (int step = 0; step < steps; ++step) {
    mpfr_nextbelow(below.get());
    mpfr_nextabove(above.get());
    arguments.push_back(below);
    arguments.push_back(above);
  }
  return arguments;
}

TEST(MpfrLayerExponential, GivesTheSameBitsAsMpfr) {
  std::vector<calc::Extended> arguments;
  // Zero, the smallest magnitudes, the edge of the fast path at 2^13, its
  // tiny ones at 2^-65, and beyond both.
  arguments.push_back(calc::ToExtended(0));
  for (const bool negative : {false, true}) {
    for (const long exponent : {-16444L, -200L, -66L, -65L, -64L, -63L, 13L}) {
      arguments.push_back(FromParts(1ULL << 63, exponent, negative));
      arguments.push_back(FromParts(~0ULL, exponent, negative));
    }
    arguments.push_back(FromParts(1ULL << 63, 14, negative));
    arguments.push_back(FromParts(0xABE0000000000000, 14, negative));  // 11000
  }
  // Next to multiples of ln 2.
  calc::Extended ln2;
  (void)mpfr_const_log2(ln2.get(), kNearest);
  AddMultiplesAndNeighbours(arguments, ln2, {-16000, -11818, -3, -1, 1, 2, 11818});
  // The result's range: e^x next to 2^-16382, the smallest normal, where it
  // becomes subnormal; next to 2^-16446, half the smallest subnormal, where
  // it becomes zero; and below.
  for (const long multiple : {-16382L, -16383L, -16445L, -16446L}) {
    for (const calc::Extended& v : NextToMultipleOfLn2(multiple, 3)) arguments.push_back(v);
  }
  for (const long below : {11390L, 11401L, 12000L}) {
    calc::Extended v;
    (void)mpfr_set_si(v.get(), -below, kNearest);
    arguments.push_back(v);
  }
  // Just short of the overflow at 2^16384.
  for (const calc::Extended& v : NextToMultipleOfLn2(16384, 3)) {
    if (mpfr_cmp(v.get(), NextToMultipleOfLn2(16384, 0)[0].get()) < 0) arguments.push_back(v);
  }
  AddRandomArguments(arguments, 22, -70, 13, 10000, Signs::kBoth);
  for (const calc::Extended& v : arguments) {
    ExpectSameBits(v, calc::Exponential(v), ReferenceExponential(v), "exp");
  }
}

// From the nearest to 16384 ln 2 up, e^x rounds beyond the largest extended
// value: the overflow, run-time error 205.
TEST(MpfrLayerExponentialDeathTest, OverflowsFrom16384Ln2) {
  const std::vector<calc::Extended> edge = NextToMultipleOfLn2(16384, 1);
  const calc::Extended& nearest = edge[0];
  const calc::Extended& below = edge[1];
  calc::Extended beyond;
  (void)mpfr_set_si(beyond.get(), 12000, kNearest);
  EXPECT_TRUE(mpfr_number_p(ReferenceExponential(below).get()) != 0 &&
              mpfr_inf_p(ReferenceExponential(nearest).get()) != 0);
  for (const calc::Extended* v : {&nearest, static_cast<const calc::Extended*>(&beyond)}) {
    EXPECT_EXIT((void)calc::Exponential(*v), testing::ExitedWithCode(205), "Runtime error 205")
        << mpfr_get_ld(v->get(), kNearest);
  }
}

// The fast paths are taken: each declines none of a few thousand random
// arguments of its range, and the exponential declines from 2^13 on.
TEST(MpfrSeries, EachFastPathIsTaken) {
  std::vector<calc::Extended> positive;
  std::vector<calc::Extended> exponential;
  std::vector<calc::Extended> trigonometric;
  AddRandomArguments(positive, 31, -16444 + 63, 16384, 2000, Signs::kPositive);
  AddRandomArguments(exponential, 32, -70, 13, 2000, Signs::kBoth);
  AddRandomArguments(trigonometric, 33, -40, 16384, 2000, Signs::kBoth);
  int declined = 0;
  calc::Extended result;
  calc::Extended other;
  int ternary = 0;
  int other_ternary = 0;
  for (const calc::Extended& v : positive) {
    declined += calc::mpfr_series::FastLogarithm(result.get(), v.get(), ternary) ? 0 : 1;
  }
  EXPECT_EQ(declined, 0) << "ln";
  declined = 0;
  for (const calc::Extended& v : exponential) {
    declined += calc::mpfr_series::FastExponential(result.get(), v.get(), ternary) ? 0 : 1;
  }
  EXPECT_EQ(declined, 0) << "exp";
  declined = 0;
  for (const calc::Extended& v : trigonometric) {
    declined += calc::mpfr_series::FastSineAndCosine(result.get(), other.get(), v.get(), ternary,
                                                     other_ternary)
                    ? 0
                    : 1;
  }
  EXPECT_EQ(declined, 0) << "sin and cos";
  for (const bool negative : {false, true}) {
    EXPECT_TRUE(calc::mpfr_series::FastExponential(result.get(),
                                                   FromParts(~0ULL, 13, negative).get(), ternary));
    EXPECT_FALSE(calc::mpfr_series::FastExponential(
        result.get(), FromParts(1ULL << 63, 14, negative).get(), ternary));
  }
}

TEST(MpfrLayerSineAndCosine, GiveTheSameBitsAsMpfr) {
  std::vector<calc::Extended> arguments;
  // The smallest magnitudes, either side of 2^-32, below which no series is
  // needed, and the large ones up to the range's end.
  for (const bool negative : {false, true}) {
    for (const long exponent :
         {-16000L, -100L, -33L, -32L, -31L, 13L, 14L, 40L, 64L, 65L, 1000L, 16384L}) {
      arguments.push_back(FromParts(1ULL << 63, exponent, negative));
      arguments.push_back(FromParts(~0ULL, exponent, negative));
    }
    arguments.push_back(FromParts(1ULL << 63, -16444, negative));  // the smallest subnormal
  }
  // Next to multiples of pi/2, in every quadrant.
  calc::Extended half_pi;
  (void)mpfr_const_pi(half_pi.get(), kNearest);
  (void)mpfr_div_2ui(half_pi.get(), half_pi.get(), 1, kNearest);
  AddMultiplesAndNeighbours(arguments, half_pi, {-5215, -4, -3, -2, -1, 1, 2, 3, 4, 5, 1000, 5215});
  // Halfway between, where k is rounded.
  calc::Extended quarter_pi = half_pi;
  (void)mpfr_div_2ui(quarter_pi.get(), quarter_pi.get(), 1, kNearest);
  AddMultiplesAndNeighbours(arguments, quarter_pi, {-3, -1, 1, 3, 10001});
  AddRandomArguments(arguments, 23, -70, 14, 10000, Signs::kBoth);
  AddRandomArguments(arguments, 25, 14, 16384, 2000, Signs::kBoth);
  for (const calc::Extended& v : arguments) {
    const calc::SineCosine value = calc::SineAndCosine(v);
    calc::Extended sine;
    calc::Extended cosine;
    (void)mpfr_sin_cos(sine.get(), cosine.get(), v.get(), kNearest);
    ExpectSameBits(v, value.sine, sine, "sin");
    ExpectSameBits(v, value.cosine, cosine, "cos");
  }
}

}  // namespace
