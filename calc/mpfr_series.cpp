#include "calc/mpfr_series.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "calc/argument_reduction.h"
#include "calc/constants.h"
#include "numeric/unsigned_integer.h"

// How each result is kept. A fast path forms an approximation y' of the true
// value y with |y' - y| <= 2^-q |y|, a bound derived beside each path below,
// and asks mpfr_can_round(y', q - 1, RNDN, RNDZ, 65): whether every value
// within 2^(EXP(y') - (q - 1)) of y', which holds y (|y| < 2^EXP(y') (1 +
// 2^-q)), rounds the same way toward zero at 65 bits. The 65-bit numbers are
// the 64-bit ones and the midpoints between them, so such an interval lies
// inside one half of a gap between 64-bit numbers: its rounding to nearest
// at 64 bits is one value, and the side of it that y lies on, the ternary
// value, is known too. That can only fail to hold for a y that is itself a
// 64-bit number or a midpoint, which no interval excludes; here y never is:
// the logarithm of a v that is no power of two, and the exponential, sine
// and cosine of a non-zero argument, are transcendental. The powers of two,
// a zero argument and the tiny ones, whose rounding is known without a
// series, are settled before.
//
// The decline rates were measured over 200,000 random arguments (random
// significands, exponents uniform) per range: the logarithm over the whole
// range and over [1/4, 4); the exponential over |x| in [2^-71, 2^13) and
// [1/2, 2^13); sine and cosine over |v| in [2^-71, 2^14), [2^-41, 2^16384)
// and [1/2, 8). Each is stated beside its path.

namespace calc::mpfr_series {
namespace {

constexpr mpfr_rnd_t kNearest = MPFR_RNDN;
constexpr mpfr_prec_t kResultBits = 64;
constexpr int kResultLimbs = kResultBits / GMP_NUMB_BITS;

// ---------------------------------------------------------------------------
// The series' fixed point: an integer standing for value * 2^-126, value in
// [0, 4). u = 2^-126 below is its unit.

using Fixed = numeric::UnsignedInteger<2>;
constexpr int kFixedFractionBits = 126;
constexpr Fixed kFixedOne = {{0, std::uint64_t{1} << (kFixedFractionBits - 64)}};

// a * b rounded down (at most one unit low); the product must stay below 4.
inline Fixed Times(const Fixed& a, const Fixed& b) {
  return numeric::BitsFrom<2>(numeric::Multiply<4>(a, b), kFixedFractionBits);
}

// a / divisor rounded down (at most one unit low); for the coefficients, at
// compile time.
constexpr Fixed Over(Fixed a, std::uint32_t divisor) {
  (void)numeric::DivideBySmall(a, divisor);
  return a;
}

// 1 / (2k + 1) for k = 0, 1, ..., each at most one unit low.
constexpr auto kOddReciprocals = [] {
  std::array<Fixed, 27> coefficients{};
  for (std::size_t k = 0; k < coefficients.size(); ++k) {
    coefficients[k] = Over(kFixedOne, static_cast<std::uint32_t>(2 * k + 1));
  }
  return coefficients;
}();

// 1 / first!, 1 / (first + step)!, ..., each at most two units low (the
// error of each quotient shrinks with the next division).
template <std::size_t kCount>
constexpr std::array<Fixed, kCount> InverseFactorials(std::size_t first, std::size_t step) {
  std::array<Fixed, kCount> coefficients{};
  Fixed inverse_factorial = kFixedOne;
  for (std::size_t k = 1, taken = 0; taken < kCount; ++k) {
    if (k - 1 >= first && (k - 1 - first) % step == 0) coefficients[taken++] = inverse_factorial;
    inverse_factorial = Over(inverse_factorial, static_cast<std::uint32_t>(k));
  }
  return coefficients;
}
constexpr auto kExponentialSeries = InverseFactorials<31>(0, 1);  // 1/k!, to 1/30!
constexpr auto kCosineSeries = InverseFactorials<17>(0, 2);       // 1/(2k)!, to 1/32!
constexpr auto kSineSeries = InverseFactorials<17>(1, 2);         // 1/(2k+1)!, to 1/33!

// c0 + c1 x + c2 x^2 + ..., by Horner's rule. With coefficients at most two
// units low and each product one more, the sum is low by at most
// 3u (1 + x + x^2 + ...) = 3u / (1 - x).
template <std::size_t kCount>
Fixed Polynomial(const Fixed& x, const std::array<Fixed, kCount>& coefficients) {
  Fixed sum = coefficients.back();
  for (std::size_t k = kCount - 1; k-- > 0;) {
    sum = Times(sum, x);
    numeric::ExpectFits(numeric::Add(sum, coefficients[k]) == 0);
  }
  return sum;
}

// c0 - c1 x + c2 x^2 - ..., for series whose every partial sum from the end
// stays below the coefficient it is taken from (the sine's and the cosine's
// for x <= 0.62), so that no step goes below zero. Its error is bounded as
// Polynomial's, the errors of the steps alternating in sign at worst adding.
template <std::size_t kCount>
Fixed AlternatingPolynomial(const Fixed& x, const std::array<Fixed, kCount>& coefficients) {
  Fixed sum = coefficients.back();
  for (std::size_t k = kCount - 1; k-- > 0;) {
    const Fixed product = Times(sum, x);
    sum = coefficients[k];
    numeric::ExpectFits(numeric::Subtract(sum, product) == 0);
  }
  return sum;
}

// ---------------------------------------------------------------------------
// MPFR numbers of 128 bits, their significand in the object.

constexpr mpfr_prec_t kWorkingBits = 128;

class Number128 {
 public:
  Number128() {
    mpfr_custom_init(limbs_, kWorkingBits);
    SetZero();
  }
  // A constant of calc/constants.h, its exponent raised by `scale`.
  explicit Number128(const constants::Constant& constant, int scale = 0) {
    SetSignificand({{constant.low, constant.high}}, constant.exponent + scale, false);
  }
  Number128(const Number128&) = delete;
  Number128& operator=(const Number128&) = delete;
  ~Number128() = default;

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

  // (significand / 2^128) 2^exponent, negated when `negative`; exact. The
  // significand's top bit is set.
  void SetSignificand(const numeric::UnsignedInteger<2>& significand, mpfr_exp_t exponent,
                      bool negative) {
    for (int i = 0; i < kLimbs; ++i) {
      const int position = i * GMP_NUMB_BITS;
      limbs_[i] = static_cast<mp_limb_t>(
          significand.words[static_cast<std::size_t>(position / 64)] >> (position % 64));
    }
    mpfr_custom_init_set(value_, negative ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND, exponent,
                         kWorkingBits, limbs_);
  }

  // The fixed-point value times 2^scale; exact.
  void Set(const Fixed& v, mpfr_exp_t scale) {
    const int length = numeric::BitLength(v);
    if (length == 0) {
      SetZero();
      return;
    }
    // v 2^-126 = (normalized / 2^128) 2^(length - 126).
    SetSignificand(numeric::ShiftLeft(v, 128 - length), length - kFixedFractionBits + scale, false);
  }

  // |value| in fixed point, rounded down; |value| must be below 4.
  Fixed Magnitude() const {
    if (mpfr_zero_p(value_) != 0) return {};
    numeric::UnsignedInteger<2> significand;
    for (int i = 0; i < kLimbs; ++i) {
      const int position = i * GMP_NUMB_BITS;
      significand.words[static_cast<std::size_t>(position / 64)] |= std::uint64_t{limbs_[i]}
                                                                    << (position % 64);
    }
    // value = significand 2^(exponent - 128) = (significand 2^(exponent - 2)) u
    return numeric::ShiftRight(significand, static_cast<int>(2 - mpfr_get_exp(value_)));
  }

 private:
  static constexpr int kLimbs = kWorkingBits / GMP_NUMB_BITS;

  void SetZero() { mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, kWorkingBits, limbs_); }

  mpfr_t value_;
  mp_limb_t limbs_[kLimbs]{};
};

// The rounding of every fast path (see the top of the file): `approximation`
// within 2^-error_bits of the true value, relatively.
bool RoundIfDetermined(mpfr_ptr result, mpfr_srcptr approximation, int error_bits, int& ternary) {
  if (mpfr_can_round(approximation, error_bits - 1, kNearest, MPFR_RNDZ, kResultBits + 1) == 0) {
    return false;
  }
  ternary = mpfr_set(result, approximation, kNearest);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The logarithm. With v = m 2^e, m in [3/4, 3/2) and s = (m - 1) / (m + 1),
// |s| <= 1/5:
//   log2 v = e + 2 log2(e) atanh(s) = e + 2 log2(e) s P(s^2),
//   P(x) = 1 + x/3 + x^2/5 + ..., its terms to x^26 (s^52).
// Truncation: the rest is below s^54 / 55 / (1 - s^2) < 2^-131. Horner's
// rounding, x = s^2 <= 1/25: 3u / (1 - x) < 3.2u; s itself truncated to the
// fixed point (below u) moves x by 2 |s| u + u and P by a third of that: P
// (in [1, 1.02)) within 3.7u = 2^-124.1 relatively. s (m - 1 and m + 1 are
// exact, the quotient rounded at 128 bits), 2 log2(e), and the two products
// add 2^-128 each: log2 m within 2^-123.7. The sum with e, rounded at 128
// bits, magnifies that by |log2 m| / |e + log2 m| <= 0.585 / 0.415 at most:
// log2 v within 2^-123.2; times RN64(ln 2), rounded at 128 bits: the result
// within 2^-123.1 of RN64(ln 2) log2 v, relatively. Taken as 2^-122.
// Declined: none of 200,000.
bool FastLogarithm(mpfr_ptr result, mpfr_srcptr v, int& ternary) {
  constexpr int kErrorBits = 122;
  if (mpfr_regular_p(v) == 0 || mpfr_sgn(v) < 0) return false;
  mpfr_exp_t e = mpfr_get_exp(v);
  Number128 m;
  (void)mpfr_set(m.get(), v, kNearest);
  (void)mpfr_set_exp(m.get(), 0);
  if (mpfr_cmp_ui_2exp(m.get(), 3, -2) < 0) {
    (void)mpfr_mul_2ui(m.get(), m.get(), 1, kNearest);
    --e;
  }
  const Number128 ln2(constants::kLn2Rounded64);
  Number128 s;
  Number128 sum;
  (void)mpfr_sub_ui(s.get(), m.get(), 1, kNearest);
  // A power of two: log2 v is e itself, and the product is rounded once.
  if (mpfr_zero_p(s.get()) != 0) {
    ternary = mpfr_mul_si(result, ln2.get(), e, kNearest);
    return true;
  }
  (void)mpfr_add_ui(sum.get(), m.get(), 1, kNearest);
  (void)mpfr_div(s.get(), s.get(), sum.get(), kNearest);
  const Fixed magnitude = s.Magnitude();
  sum.Set(Polynomial(Times(magnitude, magnitude), kOddReciprocals), 0);
  (void)mpfr_mul(sum.get(), sum.get(), s.get(), kNearest);
  (void)mpfr_mul(sum.get(), sum.get(), Number128(constants::kLog2E, 1).get(), kNearest);
  (void)mpfr_add_si(sum.get(), sum.get(), e, kNearest);
  (void)mpfr_mul(sum.get(), sum.get(), ln2.get(), kNearest);
  return RoundIfDetermined(result, sum.get(), kErrorBits, ternary);
}

// ---------------------------------------------------------------------------
// The exponential: e^x = 2^n e^r with n = floor(x log2(e)) and r = x - n ln 2
// in [0, ln 2), for |x| < 2^13: |n| < 11819, so 2^n e^r lies far inside the
// normal range (from 2^-16382 to 2^16384), and the power is exact.
// r: n ln 2 rounded at 128 bits (below 2^13: within 2^-116) with ln 2's own
// rounding times n (2^-129 11819 < 2^-115.5), and the difference rounded
// (2^-129): r within 2^-114.6 absolutely, e^r within as much relatively.
// The series 1 + r + r^2/2! + ... to r^30: the rest below r^31 / 31! (1 +
// r/32 + ...) < 2^-128; Horner's rounding, r < 0.7: 3u / 0.3 < 2^-122.6; r
// truncated to the fixed point moves e^r by less than 2u: e^r, in [1, 2),
// within 2^-122 relatively. Together 2^-114.5; taken as 2^-114.
// |x| < 2^-65 needs no series: e^x lies within 2^-65 of 1 (x > 0: below the
// midpoint 1 + 2^-64; x < 0: above 1 - 2^-65) and rounds to 1.
// Declined: none of 200,000.
bool FastExponential(mpfr_ptr result, mpfr_srcptr x, int& ternary) {
  constexpr int kErrorBits = 114;
  constexpr mpfr_exp_t kFastExponent = 13;   // |x| < 2^13
  constexpr mpfr_exp_t kTinyExponent = -65;  // |x| < 2^-65
  if (mpfr_regular_p(x) == 0 || mpfr_get_exp(x) > kFastExponent) return false;
  if (mpfr_get_exp(x) <= kTinyExponent) {
    (void)mpfr_set_ui(result, 1, kNearest);
    ternary = mpfr_sgn(x) > 0 ? -1 : 1;
    return true;
  }
  const Number128 ln2(constants::kLn2);
  Number128 r;
  (void)mpfr_mul(r.get(), x, Number128(constants::kLog2E).get(), kNearest);
  // Off by one at most next to an integer: r is then just below 0 (declined)
  // or just above ln 2 (the series still holds).
  const long n = mpfr_get_si(r.get(), MPFR_RNDD);
  (void)mpfr_mul_si(r.get(), ln2.get(), n, kNearest);
  (void)mpfr_sub(r.get(), x, r.get(), kNearest);
  if (mpfr_sgn(r.get()) < 0) return false;
  Number128 power;
  power.Set(Polynomial(r.Magnitude(), kExponentialSeries), n);
  return RoundIfDetermined(result, power.get(), kErrorBits, ternary);
}

// ---------------------------------------------------------------------------
// Sine and cosine, from v = k pi/2 + r (calc/argument_reduction.h), r within
// 2^-b |r| (b = 128 where v is its own r):
//   sin r = r S(r^2), S(x) = 1 - x/3! + x^2/5! - ..., to x^16 (r^33),
//   cos r = C(r^2),  C(x) = 1 - x/2! + x^2/4! - ..., to x^16 (r^32).
// Truncation, r^2 <= 0.62: the first term left out is below r^34 / 34! <
// 2^-139. Horner's rounding: 3u / (1 - 0.62) < 7.9u; r truncated to the fixed
// point moves r^2 by less than 3u, and S or C by less than half that: 9.4u.
// S in [0.9, 1] is so within 2^-122.6 relatively, C in [0.7, 1] within
// 2^-122.2, and the product r S, rounded at 128 bits, within 2^-122.5. r's
// own error moves sin r by at most as much relatively (r cos r / sin r <= 1)
// and cos r by r sin r / cos r < 0.8 of it: each result within 2^-122.2 +
// 2^-b, taken as 2^-(min(b, 122) - 1).
// |v| < 2^-32, v its own r, needs no series: v - sin v < |v|^3 / 6 lies below
// half the gap under |v| (at least |v| 2^-65), and 1 - cos v < v^2 / 2 below
// 2^-65, half the gap under 1: they round to v and 1.
// Declined: none of 200,000.
bool FastSineAndCosine(mpfr_ptr sine, mpfr_ptr cosine, mpfr_srcptr v, int& sine_ternary,
                       int& cosine_ternary) {
  constexpr int kSeriesErrorBits = 122;
  constexpr int kTinyExponent = -33;  // |v| < 2^-32, as the reduction counts exponents
  constexpr int kExactBits = 128;
  if (mpfr_regular_p(v) == 0 || mpfr_get_prec(v) != kResultBits) return false;
  const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(v));
  std::uint64_t significand = 0;
  for (int i = 0; i < kResultLimbs; ++i) {
    significand |= std::uint64_t{limbs[i]} << (i * GMP_NUMB_BITS);
  }
  const ExtendedArgument argument = {significand, static_cast<int>(mpfr_get_exp(v)) - 1,
                                     mpfr_signbit(v) != 0};
  ReducedArgument reduced{};
  if (NeedsNoReduction(argument)) {
    if (argument.exponent <= kTinyExponent) {
      (void)mpfr_set(sine, v, kNearest);  // sin v, just nearer 0 than v
      sine_ternary = argument.negative ? -1 : 1;
      (void)mpfr_set_ui(cosine, 1, kNearest);  // cos v, just below 1
      cosine_ternary = 1;
      return true;
    }
    reduced = {0, {{0, significand}}, argument.exponent, argument.negative, kExactBits};
  } else {
    reduced = Reduce(argument);
    if (numeric::IsZero(reduced.magnitude)) return false;
  }
  Number128 r;
  r.SetSignificand(reduced.magnitude, reduced.exponent + 1, reduced.negative);
  // |r| < 1: its exponent is -1 or less, and |r| u^-1 = magnitude 2^(exponent - 1).
  const Fixed magnitude = numeric::ShiftRight(reduced.magnitude, 1 - reduced.exponent);
  const Fixed square = Times(magnitude, magnitude);
  Number128 sine_of_r;
  Number128 cosine_of_r;
  sine_of_r.Set(AlternatingPolynomial(square, kSineSeries), 0);
  (void)mpfr_mul(sine_of_r.get(), sine_of_r.get(), r.get(), kNearest);
  cosine_of_r.Set(AlternatingPolynomial(square, kCosineSeries), 0);
  const QuadrantParts quadrant = PartsOfQuadrant(reduced.quadrant);
  Number128& sine_part = quadrant.swapped ? cosine_of_r : sine_of_r;
  Number128& cosine_part = quadrant.swapped ? sine_of_r : cosine_of_r;
  if (quadrant.sine_negated) (void)mpfr_neg(sine_part.get(), sine_part.get(), kNearest);
  if (quadrant.cosine_negated) (void)mpfr_neg(cosine_part.get(), cosine_part.get(), kNearest);
  const int error_bits = std::min(reduced.error_bits, kSeriesErrorBits) - 1;
  return RoundIfDetermined(sine, sine_part.get(), error_bits, sine_ternary) &&
         RoundIfDetermined(cosine, cosine_part.get(), error_bits, cosine_ternary);
}

}  // namespace calc::mpfr_series
