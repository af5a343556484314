// Through the layer's selection, so that this layer is checked against its
// contract in every build that compiles it.
#include "calc/extended.h"

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>

#include "calc/extended_mpfr_constants.h"
#include "numeric/wide_multiply.h"
#include "runtime/run_time_error.h"

namespace calc {
namespace {

constexpr mpfr_rnd_t kNearest = MPFR_RNDN;
constexpr mpfr_prec_t kBits = 64;
// The x87's range in MPFR's form, a significand in [1/2, 1): the largest
// value below 2^16384, the smallest subnormal 2^-16445 = 1/2 * 2^-16444.
constexpr mpfr_exp_t kMinExponent = -16444;
constexpr mpfr_exp_t kMaxExponent = 16384;
// log2(v) is carried this far before the product with ln 2 is rounded.
constexpr mpfr_prec_t kLogarithmBits = 128;

// MPFR's own binary64 steps run with the processor's traps held: where the
// run's environment unmasks them (this layer built on x86), an overflow that
// MPFR means to happen would otherwise end the run. The faults are the tests'.
class HeldTraps {
 public:
  HeldTraps() { (void)std::feholdexcept(&saved_); }
  HeldTraps(const HeldTraps&) = delete;
  HeldTraps& operator=(const HeldTraps&) = delete;
  ~HeldTraps() { (void)std::fesetenv(&saved_); }

 private:
  std::fenv_t saved_{};
};

// Every operation rounds into the extended range and starts with no flag.
void BeginOperation() {
  (void)mpfr_set_emin(kMinExponent);
  (void)mpfr_set_emax(kMaxExponent);
  mpfr_clear_flags();
}

// The subnormal range keeps fewer bits: the operation's result, rounded to
// 64 bits, is rounded again to what is left there, from its ternary value.
void Subnormalize(Extended& result, int ternary) {
  (void)mpfr_subnormalize(result.get(), ternary, kNearest);
}

bool IsNumber(const Extended& v) { return mpfr_nan_p(v.get()) == 0; }

// The run-time error the operation just done raised, from MPFR's flags.
std::uint16_t RaisedFault(bool operands_are_numbers) {
  if (mpfr_nanflag_p() != 0 && operands_are_numbers) {
    return runtime::kErrorInvalidFloatingPointOperation;
  }
  if (mpfr_divby0_p() != 0) return runtime::kErrorDivisionByZero;
  if (mpfr_overflow_p() != 0) return runtime::kErrorFloatingPointOverflow;
  return 0;
}

// The test after an operation; a non-zero `fault` ends the run. Out of line,
// so that the fault's code address is this call's return point in the
// operation, and the frame recorded is the operation's: the report's walk
// goes on from there into ComputeU and out to start-up.
[[gnu::noinline]] void Test(std::uint16_t fault) {
  if (fault == 0) return;
  runtime::RaiseAtReturnPoint<runtime::FloatingPointFault>(fault);
}

// One operation of one or two operands, rounded into `result`.
template <class Operation>
Extended Compute(bool operands_are_numbers, Operation operation) {
  Extended result;
  std::uint16_t fault = 0;
  {
    const HeldTraps held;
    BeginOperation();
    Subnormalize(result, operation(result.get()));
    fault = RaisedFault(operands_are_numbers);
  }
  Test(fault);
  return result;
}

// The logarithm, the exponential, sine and cosine without MPFR's own: those
// compute ln 2 or pi at first use, which costs more than the rest of a run
// together. Each fast path forms an approximation with a proven error
// bound, mostly in 128-bit fixed point, and keeps it only where every value
// inside that bound rounds to the same 64 bits; elsewhere, and for every
// special operand, the operation takes MPFR's own path. Both give the same
// bits.

// The working precision of the fast paths.
constexpr mpfr_prec_t kWideBits = 128;

// A fixed-point number of the series, in [0, 4): (high 2^64 + low) 2^-126.
struct Fixed {
  std::uint64_t high;
  std::uint64_t low;
};
constexpr Fixed kFixedOne = {std::uint64_t{1} << 62, 0};

// Adds `addend` to `sum`; the carry out.
constexpr std::uint64_t AddToWord(std::uint64_t& sum, std::uint64_t addend) {
  sum += addend;
  return sum < addend ? 1 : 0;
}

constexpr Fixed Add(Fixed a, Fixed b) {
  Fixed sum = a;
  sum.high += b.high + AddToWord(sum.low, b.low);
  return sum;
}

// a * b rounded down; the product must stay below 4.
Fixed Multiply(Fixed a, Fixed b) {
  using numeric::MultiplyWords;
  using numeric::WordProduct;
  const WordProduct low_low = MultiplyWords(a.low, b.low);
  const WordProduct low_high = MultiplyWords(a.low, b.high);
  const WordProduct high_low = MultiplyWords(a.high, b.low);
  const WordProduct high_high = MultiplyWords(a.high, b.high);
  // Words 1 to 3 of the 256-bit product; the lowest only carries into them.
  std::uint64_t word1 = low_low.high;
  const std::uint64_t carry1 = AddToWord(word1, low_high.low) + AddToWord(word1, high_low.low);
  std::uint64_t word2 = high_high.low;
  const std::uint64_t carry2 =
      AddToWord(word2, low_high.high) + AddToWord(word2, high_low.high) + AddToWord(word2, carry1);
  const std::uint64_t word3 = high_high.high + carry2;
  return {(word3 << 2) | (word2 >> 62), (word2 << 2) | (word1 >> 62)};
}

// a / divisor rounded down, in 32-bit steps; for the coefficients, at compile
// time.
constexpr Fixed DivideBySmall(Fixed a, std::uint32_t divisor) {
  const std::array<std::uint64_t, 4> chunks = {a.high >> 32, a.high & 0xFFFFFFFF, a.low >> 32,
                                               a.low & 0xFFFFFFFF};
  std::array<std::uint64_t, 4> quotient{};
  std::uint64_t remainder = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const std::uint64_t dividend = (remainder << 32) | chunks[i];
    quotient[i] = dividend / divisor;
    remainder = dividend % divisor;
  }
  return {(quotient[0] << 32) | quotient[1], (quotient[2] << 32) | quotient[3]};
}

// 1 / (2k + 1) for k = 0, 1, ..., each at most one unit low.
constexpr auto kOddReciprocals = [] {
  std::array<Fixed, 27> coefficients{};
  for (std::size_t k = 0; k < coefficients.size(); ++k) {
    coefficients[k] = DivideBySmall(kFixedOne, static_cast<std::uint32_t>(2 * k + 1));
  }
  return coefficients;
}();

// 1 / first!, 1 / (first + step)!, ..., each at most two units low.
template <std::size_t kCount>
constexpr std::array<Fixed, kCount> InverseFactorials(std::size_t first, std::size_t step) {
  std::array<Fixed, kCount> coefficients{};
  Fixed inverse_factorial = kFixedOne;
  for (std::size_t k = 1, taken = 0; taken < kCount; ++k) {
    if (k - 1 >= first && (k - 1 - first) % step == 0) coefficients[taken++] = inverse_factorial;
    inverse_factorial = DivideBySmall(inverse_factorial, static_cast<std::uint32_t>(k));
  }
  return coefficients;
}
constexpr auto kExponentialSeries = InverseFactorials<31>(0, 1);  // 1/k!, to 1/30!
constexpr auto kCosineSeries = InverseFactorials<17>(0, 2);       // 1/(2k)!, to 1/32!
constexpr auto kSineSeries = InverseFactorials<17>(1, 2);         // 1/(2k+1)!, to 1/33!

// c0 + c1 x + c2 x^2 + ..., by Horner's rule.
template <std::size_t kCount>
Fixed Polynomial(Fixed x, const std::array<Fixed, kCount>& coefficients) {
  Fixed sum = coefficients.back();
  for (std::size_t k = kCount - 1; k-- > 0;) {
    sum = Add(Multiply(sum, x), coefficients[k]);
  }
  return sum;
}

// c0 - c1 x + c2 x^2 - ..., for series whose every partial sum from the end
// stays below the coefficient it is taken from (the sine's and the cosine's
// for x <= 0.62), so that no step goes below zero.
template <std::size_t kCount>
Fixed AlternatingPolynomial(Fixed x, const std::array<Fixed, kCount>& coefficients) {
  Fixed sum = coefficients.back();
  for (std::size_t k = kCount - 1; k-- > 0;) {
    const Fixed product = Multiply(sum, x);
    sum = coefficients[k];
    sum.high -= product.high + (sum.low < product.low ? 1 : 0);
    sum.low -= product.low;
  }
  return sum;
}

Fixed ShiftRight(Fixed v, mpfr_exp_t shift) {
  if (shift >= 128) return {0, 0};
  if (shift >= 64) return {0, v.high >> (shift - 64)};
  if (shift == 0) return v;
  return {v.high >> shift, (v.low >> shift) | (v.high << (64 - shift))};
}

// A number of kWideBits, its significand in the object.
class Wide {
 public:
  Wide() {
    mpfr_custom_init(limbs_, kWideBits);
    mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, kWideBits, limbs_);
  }
  explicit Wide(const mpfr_constants::WideConstant& constant) {
    SetSignificand({constant.high, constant.low}, constant.exponent);
  }
  Wide(const Wide&) = delete;
  Wide& operator=(const Wide&) = delete;
  ~Wide() = default;

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

  // The fixed-point value times 2^scale; exact.
  void Set(Fixed v, mpfr_exp_t scale) {
    if (v.high == 0 && v.low == 0) {
      mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, kWideBits, limbs_);
      return;
    }
    const int zeros = v.high != 0 ? std::countl_zero(v.high) : 64 + std::countl_zero(v.low);
    const Fixed normalized =
        zeros >= 64 ? Fixed{v.low << (zeros - 64), 0}
                    : Fixed{zeros == 0 ? v.high : (v.high << zeros) | (v.low >> (64 - zeros)),
                            v.low << zeros};
    SetSignificand(normalized, 2 - zeros + scale);
  }

  // |value| in fixed point, rounded down; |value| must be below 4.
  Fixed Magnitude() const {
    if (mpfr_zero_p(value_) != 0) return {0, 0};
    Fixed significand = {0, 0};
    for (int i = 0; i < kLimbs; ++i) {
      const int position = i * GMP_NUMB_BITS;
      (position < 64 ? significand.low : significand.high) |= std::uint64_t{limbs_[i]}
                                                              << (position % 64);
    }
    // value = significand 2^(exponent - 128) = significand 2^(exponent - 2) 2^-126
    return ShiftRight(significand, 2 - mpfr_get_exp(value_));
  }

 private:
  static constexpr int kLimbs = kWideBits / GMP_NUMB_BITS;

  // value = (significand / 2^128) 2^exponent, the significand's top bit set.
  void SetSignificand(Fixed significand, mpfr_exp_t exponent) {
    for (int i = 0; i < kLimbs; ++i) {
      const int position = i * GMP_NUMB_BITS;
      limbs_[i] = static_cast<mp_limb_t>((position < 64 ? significand.low : significand.high) >>
                                         (position % 64));
    }
    mpfr_custom_init_set(value_, MPFR_REGULAR_KIND, exponent, kWideBits, limbs_);
  }

  mpfr_t value_;
  mp_limb_t limbs_[kLimbs]{};
};

// `approximation` rounded to nearest to 64 bits, where its error is at most
// 2^(exponent - error_bits) and every value within that rounds the same way;
// false where that is not so.
bool RoundIfDetermined(mpfr_ptr result, mpfr_srcptr approximation, mpfr_exp_t error_bits,
                       int& ternary) {
  if (mpfr_can_round(approximation, error_bits, kNearest, MPFR_RNDZ, kBits + 1) == 0) return false;
  ternary = mpfr_set(result, approximation, kNearest);
  return true;
}

// RN64(RN128(log2 v) * RN64(ln 2)) for a positive v, as the slow path forms
// it. With v = m 2^e, m in [3/4, 3/2) and s = (m - 1) / (m + 1), |s| <= 1/5:
//   log2 v = e + 2 log2(e) atanh(s) = e + 2 log2(e) s (1 + s^2/3 + s^4/5 + ...)
// The series to s^52: its sum within 2^-124 (terms and the fixed point's
// roundings), each of the five roundings at 128 bits and the constants within
// 2^-128, and the sum with e losing at most a bit (|log2 m| <= 0.585): the
// product within 2^-122 of the slow path's exact product, taken as 2^-116.
bool LogarithmFast(mpfr_ptr result, mpfr_srcptr v, int& ternary) {
  if (mpfr_regular_p(v) == 0 || mpfr_sgn(v) < 0) return false;
  mpfr_exp_t e = mpfr_get_exp(v);
  Wide m;
  (void)mpfr_set(m.get(), v, kNearest);
  (void)mpfr_set_exp(m.get(), 0);
  if (mpfr_cmp_ui_2exp(m.get(), 3, -2) < 0) {
    (void)mpfr_mul_2ui(m.get(), m.get(), 1, kNearest);
    --e;
  }
  const Wide ln2(mpfr_constants::kLn2Rounded64);
  // m - 1 and m + 1 are exact: m has 64 bits.
  Wide s;
  Wide sum;
  (void)mpfr_sub_ui(s.get(), m.get(), 1, kNearest);
  // A power of two: log2 v is e itself.
  if (mpfr_zero_p(s.get()) != 0) {
    ternary = mpfr_mul_si(result, ln2.get(), e, kNearest);
    return true;
  }
  (void)mpfr_add_ui(sum.get(), m.get(), 1, kNearest);
  (void)mpfr_div(s.get(), s.get(), sum.get(), kNearest);
  const Fixed magnitude = s.Magnitude();
  sum.Set(Polynomial(Multiply(magnitude, magnitude), kOddReciprocals), 0);
  (void)mpfr_mul(sum.get(), sum.get(), s.get(), kNearest);
  (void)mpfr_mul(sum.get(), sum.get(), Wide(mpfr_constants::kTwoLog2E).get(), kNearest);
  (void)mpfr_add_si(sum.get(), sum.get(), e, kNearest);
  (void)mpfr_mul(sum.get(), sum.get(), ln2.get(), kNearest);
  return RoundIfDetermined(result, sum.get(), 116, ternary);
}

// e^x = 2^n e^r with n = floor(x / ln 2) and r = x - n ln 2 in [0, ln 2), for
// |x| < 2^13 (the result far inside the range). r within 2^-114 (n ln 2 at
// 128 bits, n < 2^14), the series to r^30 within 2^-122: e^r within 2^-113
// of the true value, in [1, 2); taken as 2^-108.
bool ExponentialFast(mpfr_ptr result, mpfr_srcptr x, int& ternary) {
  if (mpfr_regular_p(x) == 0 || mpfr_get_exp(x) > 13) return false;
  const Wide ln2(mpfr_constants::kLn2);
  Wide r;
  (void)mpfr_mul(r.get(), x, Wide(mpfr_constants::kTwoLog2E).get(), kNearest);
  (void)mpfr_div_2ui(r.get(), r.get(), 1, kNearest);
  // Off by one at most next to an integer: r is then just below 0 (the slow
  // path takes it) or just above ln 2 (the series still holds).
  const long n = mpfr_get_si(r.get(), MPFR_RNDD);
  (void)mpfr_mul_si(r.get(), ln2.get(), n, kNearest);
  (void)mpfr_sub(r.get(), x, r.get(), kNearest);
  if (mpfr_sgn(r.get()) < 0) return false;
  Wide power;
  power.Set(Polynomial(r.Magnitude(), kExponentialSeries), n);
  return RoundIfDetermined(result, power.get(), 108, ternary);
}

// sin v and cos v from v = k pi/2 + r, |r| <= pi/4 and a little (k from 2/pi
// to 128 bits), for |v| < 2^13:
//   sin r = r (1 - r^2/3! + r^4/5! - ...), cos r = 1 - r^2/2! + r^4/4! - ...
// r within 2^-127 |r| + 2^-228 (k times pi/2's first part and its difference
// from v are exact), each series to r^32 or r^33 within 2^-122 of its value in
// [0.7, 1]: each result within 2^-121 of the true one relatively, taken as
// 2^-112; an r below 2^-100 takes the slow path.
bool SineAndCosineFast(mpfr_ptr sine, mpfr_ptr cosine, mpfr_srcptr v, int& sine_ternary,
                       int& cosine_ternary) {
  if (mpfr_regular_p(v) == 0 || mpfr_get_exp(v) > 13) return false;
  Wide r;
  (void)mpfr_mul(r.get(), v, Wide(mpfr_constants::kTwoOverPi).get(), kNearest);
  const long k = mpfr_get_si(r.get(), kNearest);
  (void)mpfr_mul_si(r.get(), Wide(mpfr_constants::kHalfPiHigh).get(), k, kNearest);
  (void)mpfr_sub(r.get(), v, r.get(), kNearest);
  Wide rest;
  (void)mpfr_mul_si(rest.get(), Wide(mpfr_constants::kHalfPiLow).get(), k, kNearest);
  (void)mpfr_sub(r.get(), r.get(), rest.get(), kNearest);
  if (mpfr_zero_p(r.get()) != 0 || mpfr_get_exp(r.get()) < -100) return false;
  const Fixed magnitude = r.Magnitude();
  const Fixed square = Multiply(magnitude, magnitude);
  Wide sine_of_r;
  Wide cosine_of_r;
  sine_of_r.Set(AlternatingPolynomial(square, kSineSeries), 0);
  (void)mpfr_mul(sine_of_r.get(), sine_of_r.get(), r.get(), kNearest);
  cosine_of_r.Set(AlternatingPolynomial(square, kCosineSeries), 0);
  // k mod 4 (two's complement) picks the functions of r and their signs.
  const long quadrant = k & 3;
  Wide& sine_part = (quadrant & 1) != 0 ? cosine_of_r : sine_of_r;
  Wide& cosine_part = (quadrant & 1) != 0 ? sine_of_r : cosine_of_r;
  if (quadrant >= 2) (void)mpfr_neg(sine_part.get(), sine_part.get(), kNearest);
  if (quadrant == 1 || quadrant == 2)
    (void)mpfr_neg(cosine_part.get(), cosine_part.get(), kNearest);
  return RoundIfDetermined(sine, sine_part.get(), 112, sine_ternary) &&
         RoundIfDetermined(cosine, cosine_part.get(), 112, cosine_ternary);
}

}  // namespace

Extended::Extended() {
  mpfr_custom_init(limbs_, kBits);
  mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, kBits, limbs_);
}

Extended::Extended(const Extended& other) : Extended() {
  (void)mpfr_set(value_, other.value_, kNearest);
}

Extended& Extended::operator=(const Extended& other) {
  if (this != &other) (void)mpfr_set(value_, other.value_, kNearest);
  return *this;
}

// Exact: every binary64 value has a 53-bit significand inside the range.
Extended ToExtended(double v) {
  Extended result;
  const HeldTraps held;
  (void)mpfr_set_d(result.get(), v, kNearest);
  return result;
}

Extended operator-(const Extended& a, const Extended& b) {
  return Compute(IsNumber(a) && IsNumber(b),
                 [&](mpfr_ptr r) { return mpfr_sub(r, a.get(), b.get(), kNearest); });
}

Extended operator*(const Extended& a, const Extended& b) {
  return Compute(IsNumber(a) && IsNumber(b),
                 [&](mpfr_ptr r) { return mpfr_mul(r, a.get(), b.get(), kNearest); });
}

Extended operator+(const Extended& a, const Extended& b) {
  return Compute(IsNumber(a) && IsNumber(b),
                 [&](mpfr_ptr r) { return mpfr_add(r, a.get(), b.get(), kNearest); });
}

Extended operator/(const Extended& a, const Extended& b) {
  return Compute(IsNumber(a) && IsNumber(b),
                 [&](mpfr_ptr r) { return mpfr_div(r, a.get(), b.get(), kNearest); });
}

// sqrt(-0) is -0; a negative v gives a NaN, the invalid operation.
Extended SquareRoot(const Extended& v) {
  return Compute(IsNumber(v), [&](mpfr_ptr r) { return mpfr_sqrt(r, v.get(), kNearest); });
}

SineCosine SineAndCosine(const Extended& v) {
  SineCosine result;
  std::uint16_t fault = 0;
  {
    const HeldTraps held;
    BeginOperation();
    int sine_ternary = 0;
    int cosine_ternary = 0;
    if (!SineAndCosineFast(result.sine.get(), result.cosine.get(), v.get(), sine_ternary,
                           cosine_ternary)) {
      // Each result's rounding in two bits, the sine's lowest: 0 exact, 1
      // rounded up, 2 rounded down.
      const int roundings = mpfr_sin_cos(result.sine.get(), result.cosine.get(), v.get(), kNearest);
      const auto ternary = [](int code) { return code == 0 ? 0 : (code == 1 ? 1 : -1); };
      sine_ternary = ternary(roundings & 3);
      cosine_ternary = ternary(roundings >> 2);
    }
    Subnormalize(result.sine, sine_ternary);
    Subnormalize(result.cosine, cosine_ternary);
    fault = RaisedFault(IsNumber(v));
  }
  Test(fault);
  return result;
}

// log2 of a zero v is an infinity with the division-by-zero flag, of a
// negative v a NaN.
Extended NaturalLogarithm(const Extended& v) {
  return Compute(IsNumber(v), [&](mpfr_ptr r) {
    int ternary = 0;
    if (LogarithmFast(r, v.get(), ternary)) return ternary;
    mpfr_t base_two_logarithm;
    mpfr_init2(base_two_logarithm, kLogarithmBits);
    (void)mpfr_log2(base_two_logarithm, v.get(), kNearest);
    ternary = mpfr_mul(r, base_two_logarithm, Wide(mpfr_constants::kLn2Rounded64).get(), kNearest);
    mpfr_clear(base_two_logarithm);
    return ternary;
  });
}

Extended Exponential(const Extended& v) {
  return Compute(IsNumber(v), [&](mpfr_ptr r) {
    int ternary = 0;
    if (ExponentialFast(r, v.get(), ternary)) return ternary;
    return mpfr_exp(r, v.get(), kNearest);
  });
}

bool IsLess(const Extended& a, const Extended& b) {
  Test(IsNumber(a) && IsNumber(b) ? 0 : runtime::kErrorInvalidFloatingPointOperation);
  return mpfr_less_p(a.get(), b.get()) != 0;
}

// One rounding, subnormals included; a finite v that rounds beyond the
// binary64 range is the overflow.
void StoreReal(double& real, const Extended& v) {
  double stored = 0;
  {
    const HeldTraps held;
    stored = mpfr_get_d(v.get(), kNearest);
  }
  Test(std::isinf(stored) && mpfr_inf_p(v.get()) == 0 ? runtime::kErrorFloatingPointOverflow : 0);
  real = stored;
}

}  // namespace calc
