// The MPFR layer's logarithm, exponential, sine and cosine against MPFR's
// own functions,
// formed as the layer defines them: every 64-bit argument gives the same
// bits, the arguments next to the edges of the fast paths included.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "calc/extended.h"
#include "calc/extended_mpfr_constants.h"

namespace {

constexpr mpfr_rnd_t kNearest = MPFR_RNDN;

calc::Extended FromParts(std::uint64_t significand, long exponent, bool negative = false) {
  calc::Extended v;
  (void)mpfr_set_uj_2exp(v.get(), significand, exponent - 64, kNearest);
  if (negative) (void)mpfr_neg(v.get(), v.get(), kNearest);
  return v;
}

// RN64(RN128(log2 v) * RN64(ln 2)), the x87's way.
calc::Extended ReferenceLogarithm(const calc::Extended& v) {
  mpfr_t base_two_logarithm;
  mpfr_t ln2;
  mpfr_init2(base_two_logarithm, 128);
  mpfr_init2(ln2, 64);
  (void)mpfr_log2(base_two_logarithm, v.get(), kNearest);
  (void)mpfr_const_log2(ln2, kNearest);
  calc::Extended result;
  (void)mpfr_mul(result.get(), base_two_logarithm, ln2, kNearest);
  mpfr_clear(ln2);
  mpfr_clear(base_two_logarithm);
  return result;
}

calc::Extended ReferenceExponential(const calc::Extended& v) {
  calc::Extended result;
  (void)mpfr_exp(result.get(), v.get(), kNearest);
  return result;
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
TEST(MpfrLayerConstants, AreMpfrsOwnRoundings) {
  using calc::mpfr_constants::WideConstant;
  using Exact = void (*)(mpfr_ptr);  // the value to 512 bits
  const auto ln2 = [](mpfr_ptr v) { (void)mpfr_const_log2(v, kNearest); };
  const auto two_over_ln2 = [](mpfr_ptr v) {
    (void)mpfr_const_log2(v, kNearest);
    (void)mpfr_ui_div(v, 2, v, kNearest);
  };
  const auto two_over_pi = [](mpfr_ptr v) {
    (void)mpfr_const_pi(v, kNearest);
    (void)mpfr_ui_div(v, 2, v, kNearest);
  };
  const auto half_pi = [](mpfr_ptr v) {
    (void)mpfr_const_pi(v, kNearest);
    (void)mpfr_div_2ui(v, v, 1, kNearest);
  };
  const auto half_pi_rest = [](mpfr_ptr v) {
    mpfr_t high;
    mpfr_init2(high, 115);
    (void)mpfr_const_pi(v, kNearest);
    (void)mpfr_div_2ui(v, v, 1, kNearest);
    (void)mpfr_set(high, v, MPFR_RNDZ);
    (void)mpfr_sub(v, v, high, kNearest);
    mpfr_clear(high);
  };
  struct Case {
    const char* name;
    WideConstant literal;
    Exact exact;
    mpfr_prec_t bits;
    mpfr_rnd_t rounding;
  };
  const std::vector<Case> cases = {
      {"ln 2 to 64 bits", calc::mpfr_constants::kLn2Rounded64, ln2, 64, kNearest},
      {"ln 2", calc::mpfr_constants::kLn2, ln2, 128, kNearest},
      {"2 log2(e)", calc::mpfr_constants::kTwoLog2E, two_over_ln2, 128, kNearest},
      {"2 / pi", calc::mpfr_constants::kTwoOverPi, two_over_pi, 128, kNearest},
      {"pi/2's first 115 bits", calc::mpfr_constants::kHalfPiHigh, half_pi, 115, MPFR_RNDZ},
      {"the rest of pi/2", calc::mpfr_constants::kHalfPiLow, half_pi_rest, 128, kNearest},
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

TEST(MpfrLayerLogarithm, GivesTheSameBitsAsMpfr) {
  std::vector<calc::Extended> arguments;
  // Powers of two, 1 among them, over the whole range, subnormals included.
  for (const long exponent : {-16444L, -16381L, -1074L, -1L, 0L, 1L, 2L, 3L, 5L, 16384L}) {
    arguments.push_back(FromParts(1ULL << 63, exponent));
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
  for (const calc::Extended& v : arguments) {
    ExpectSameBits(v, calc::NaturalLogarithm(v), ReferenceLogarithm(v), "ln");
  }
}

TEST(MpfrLayerExponential, GivesTheSameBitsAsMpfr) {
  std::vector<calc::Extended> arguments;
  // Zero, the smallest magnitudes, the edge of the fast path at 2^13 and
  // beyond it (results short of the subnormals and of an overflow).
  arguments.push_back(calc::ToExtended(0));
  for (const bool negative : {false, true}) {
    for (const long exponent : {-16444L, -200L, -64L, -63L, 13L}) {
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
  AddRandomArguments(arguments, 22, -70, 13, 10000, Signs::kBoth);
  for (const calc::Extended& v : arguments) {
    ExpectSameBits(v, calc::Exponential(v), ReferenceExponential(v), "exp");
  }
}

TEST(MpfrLayerSineAndCosine, GiveTheSameBitsAsMpfr) {
  std::vector<calc::Extended> arguments;
  // The smallest magnitudes, the edge of the fast path at 2^13 and beyond.
  for (const bool negative : {false, true}) {
    for (const long exponent : {-16000L, -100L, -33L, -32L, 13L, 14L, 40L}) {
      arguments.push_back(FromParts(1ULL << 63, exponent, negative));
      arguments.push_back(FromParts(~0ULL, exponent, negative));
    }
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
