// Through the layer's selection, so that this layer is checked against its
// contract in every build that compiles it.
#include "calc/extended.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

#include "calc/constants.h"
#include "calc/mpfr_series.h"
#include "runtime/run_time_error.h"

namespace calc {
namespace {

constexpr mpfr_rnd_t kNearest = MPFR_RNDN;
constexpr mpfr_prec_t kBits = 64;
// The x87's range in MPFR's form, a significand in [1/2, 1): the largest
// value below 2^16384, the smallest subnormal 2^-16445 = 1/2 * 2^-16444.
constexpr mpfr_exp_t kMinExponent = -16444;
constexpr mpfr_exp_t kMaxExponent = 16384;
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

}  // namespace

// The logarithm's slow path: RN64(RN64(ln 2) * log2 v), rounded once. log2 v
// is formed at p bits, within one unit of its last place; the exact product
// with the 64-bit factor (at most 1) is then within 2^(EXP - p + 1) of the
// true one, EXP its own exponent (the factor halves the value at most). Where
// that does not settle the rounding (mpfr_can_round, as in
// calc/mpfr_series.cpp), p grows. A zero v gives an infinity with the
// division-by-zero flag, a negative one a NaN, a power of two an exact log2 v:
// those are rounded at once.
int LogarithmRoundedOnce(mpfr_ptr result, mpfr_srcptr v) {
  mpfr_t factor;
  mpfr_init2(factor, kBits);
  (void)mpfr_set_uj_2exp(factor, constants::kLn2Rounded64.high, -kBits, kNearest);
  int ternary = 0;
  for (mpfr_prec_t bits = 2 * kBits;; bits *= 2) {
    mpfr_t base_two_logarithm;
    mpfr_t product;
    mpfr_init2(base_two_logarithm, bits);
    mpfr_init2(product, bits + kBits);
    const int exact = mpfr_log2(base_two_logarithm, v, kNearest);
    (void)mpfr_mul(product, base_two_logarithm, factor, kNearest);
    const bool settled = exact == 0 || mpfr_regular_p(product) == 0 ||
                         mpfr_can_round(product, bits - 1, kNearest, MPFR_RNDZ, kBits + 1) != 0;
    if (settled) ternary = mpfr_set(result, product, kNearest);
    mpfr_clears(base_two_logarithm, product, static_cast<mpfr_ptr>(nullptr));
    if (settled) break;
  }
  mpfr_clear(factor);
  return ternary;
}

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
    if (!mpfr_series::FastSineAndCosine(result.sine.get(), result.cosine.get(), v.get(),
                                        sine_ternary, cosine_ternary)) {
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

Extended NaturalLogarithm(const Extended& v) {
  return Compute(IsNumber(v), [&](mpfr_ptr r) {
    int ternary = 0;
    if (mpfr_series::FastLogarithm(r, v.get(), ternary)) return ternary;
    return LogarithmRoundedOnce(r, v.get());
  });
}

Extended Exponential(const Extended& v) {
  return Compute(IsNumber(v), [&](mpfr_ptr r) {
    int ternary = 0;
    if (mpfr_series::FastExponential(r, v.get(), ternary)) return ternary;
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
