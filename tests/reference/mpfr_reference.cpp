/*
 * Recomputes the formula with GNU MPFR, rounding after each operation as 64-bit extended
 * arithmetic does, and judges measured values against the result. Z leads to Q and Q to U; each
 * stage yields a Step with the extended value, its binary64 rounding, a tolerance or a fault
 * number, and Matches weighs a stored value against it. MPFR's exponent range is shared state:
 * UseExtendedExponentRange must have run before the reference functions, and the functions that
 * need true values widen the range only while they run.
 */
#include "mpfr_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace reference {
namespace {

constexpr mpfr_rnd_t kNearest = MPFR_RNDN;

// The extended format: a 64-bit significand, the smallest subnormal 2^-16445
// (0.1 * 2^-16444 in MPFR's form), the largest value below 2^16384.
constexpr mpfr_exp_t kExtendedMinExponent = -16444;
constexpr mpfr_exp_t kExtendedMaxExponent = 16384;
constexpr int kExtendedBits = 64;
constexpr int kSmallestSubnormalPower = -16445;

// True values are formed well past 64 bits and outside any exponent range.
constexpr mpfr_prec_t kTruePrecision = 256;

// The destructor sets the extended range, not the range found on entry, so an inner instance would
// end the wide range of an outer one early.
class WideExponentRange {
 public:
  WideExponentRange() {
    (void)mpfr_set_emin(mpfr_get_emin_min());
    (void)mpfr_set_emax(mpfr_get_emax_max());
  }
  WideExponentRange(const WideExponentRange&) = delete;
  WideExponentRange& operator=(const WideExponentRange&) = delete;
  ~WideExponentRange() { UseExtendedExponentRange(); }
};

// A 64-bit significand holds every finite binary64 exactly, so nothing is rounded here.
Number FromDouble(double value) {
  Number number(kExtendedBits);
  (void)mpfr_set_d(number.get(), value, kNearest);
  return number;
}

// One step to a 64-bit significand in the extended range: `operation` rounds
// into its target, the subnormal range then takes its fewer bits.
template <class Operation>
Number Extended(Operation operation) {
  Number result(kExtendedBits);
  // The ternary value tells which way the operation rounded; mpfr_subnormalize needs it to avoid a
  // double rounding when it cuts the result to fewer bits.
  const int ternary = operation(result.get());
  (void)mpfr_subnormalize(result.get(), ternary, kNearest);
  return result;
}

// `count` units in the last place of an extended `value`.
Number Units(double count, const Number& value) {
  Number units(kExtendedBits);
  // Zero has no exponent, so its unit is the smallest subnormal. Otherwise MPFR's exponent e, for
  // a significand in [1/2, 1), gives the unit 2^(e-64): 1.0 has e = 1 and the unit 2^-63.
  mpfr_exp_t power = kSmallestSubnormalPower;
  if (!mpfr_zero_p(value.get())) {
    power = std::max<mpfr_exp_t>(mpfr_get_exp(value.get()) - kExtendedBits, power);
  }
  (void)mpfr_set_d(units.get(), count, kNearest);
  (void)mpfr_mul_2si(units.get(), units.get(), static_cast<long>(power), kNearest);
  return units;
}

// Returns one of its arguments by reference, so both must outlive the use of the result.
const Number& LargerInMagnitude(const Number& a, const Number& b) {
  return mpfr_cmpabs(a.get(), b.get()) >= 0 ? a : b;
}

}  // namespace

Number::Number(mpfr_prec_t precision) { mpfr_init2(value_, precision); }

Number::Number(const Number& other) {
  mpfr_init2(value_, mpfr_get_prec(other.value_));
  (void)mpfr_set(value_, other.value_, kNearest);
}

Number& Number::operator=(const Number& other) {
  if (this != &other) {
    // mpfr_set_prec discards the value held, which is why self-assignment has to be skipped.
    // Taking over the source's precision keeps the copy exact.
    mpfr_set_prec(value_, mpfr_get_prec(other.value_));
    (void)mpfr_set(value_, other.value_, kNearest);
  }
  return *this;
}

Number::~Number() { mpfr_clear(value_); }

void UseExtendedExponentRange() {
  (void)mpfr_set_emin(kExtendedMinExponent);
  (void)mpfr_set_emax(kExtendedMaxExponent);
}

const char* NameOf(Function function) {
  switch (function) {
    case Function::kSine:
      return "sine";
    case Function::kCosine:
      return "cosine";
    case Function::kLogarithm:
      return "logarithm";
    case Function::kExponential:
      return "exponential";
  }
  return "?";
}

// The result is signed, value minus truth, in units of the truth's last place at 64 bits.
double UlpError(Function function, long double argument, long double value) {
  const WideExponentRange wide;
  Number x(kExtendedBits);
  Number truth(kTruePrecision);
  (void)mpfr_set_ld(x.get(), argument, kNearest);
  switch (function) {
    case Function::kSine:
      (void)mpfr_sin(truth.get(), x.get(), kNearest);
      break;
    case Function::kCosine:
      (void)mpfr_cos(truth.get(), x.get(), kNearest);
      break;
    case Function::kLogarithm:
      (void)mpfr_log(truth.get(), x.get(), kNearest);
      break;
    case Function::kExponential:
      (void)mpfr_exp(truth.get(), x.get(), kNearest);
      break;
  }
  // A zero truth, such as the sine of 0 or the logarithm of 1, has no exponent to measure by: only
  // an exact zero counts as right.
  if (mpfr_zero_p(truth.get())) return value == 0 ? 0 : INFINITY;
  Number error(2 * kTruePrecision);
  (void)mpfr_set_ld(error.get(), value, kNearest);
  (void)mpfr_sub(error.get(), error.get(), truth.get(), kNearest);
  // For a truth of about 0.75 the exponent is 0 and the unit 2^-64, so an error of 2^-64 is scaled
  // to 1.
  const mpfr_exp_t power =
      std::max<mpfr_exp_t>(mpfr_get_exp(truth.get()) - kExtendedBits, kSmallestSubnormalPower);
  (void)mpfr_mul_2si(error.get(), error.get(), static_cast<long>(-power), kNearest);
  return mpfr_get_d(error.get(), kNearest);
}

// Equal x and y take the quotient branch. With x = 0 and y = 4 the first branch gives sin(4),
// about -0.757: no fault here, but one in ReferenceQ.
Step ReferenceZ(double x, double y) {
  Step step;
  const Number ex = FromDouble(x);
  const Number ey = FromDouble(y);
  if (x < y) {
    // Z = sqrt(x) + sin(y); the square root of -0 is -0.
    if (x < 0) {
      step.fault = 207;
      return step;
    }
    const Number root = Extended([&](mpfr_ptr r) { return mpfr_sqrt(r, ex.get(), kNearest); });
    const Number sine = Extended([&](mpfr_ptr r) { return mpfr_sin(r, ey.get(), kNearest); });
    // When root and sine nearly cancel, the sum's own unit is far smaller than the errors it
    // inherits, so the tolerance is counted in units of the largest of the three.
    step.extended =
        Extended([&](mpfr_ptr r) { return mpfr_add(r, root.get(), sine.get(), kNearest); });
    // The formula's sine may lie two units off, and the sum rounds once more.
    step.tolerance = Units(4, LargerInMagnitude(LargerInMagnitude(root, sine), step.extended));
  } else {
    // Z = sin(y x) / cos(y x), the product kept in extended precision.
    const Number product =
        Extended([&](mpfr_ptr r) { return mpfr_mul(r, ey.get(), ex.get(), kNearest); });
    const Number sine = Extended([&](mpfr_ptr r) { return mpfr_sin(r, product.get(), kNearest); });
    const Number cosine =
        Extended([&](mpfr_ptr r) { return mpfr_cos(r, product.get(), kNearest); });
    step.extended =
        Extended([&](mpfr_ptr r) { return mpfr_div(r, sine.get(), cosine.get(), kNearest); });
    // Two units in each of sine and cosine, and the quotient's rounding.
    step.tolerance = Units(8, step.extended);
  }
  step.stored = mpfr_get_d(step.extended.get(), kNearest);
  return step;
}

// Forms the cube root of z as exp(ln(z) / 3). For z = 8 the logarithm is about 2.079, its third
// 0.693 and the result about 2. A z of -0 is not below zero, so it gets 208.
Step ReferenceQ(double z) {
  Step step;
  if (z < 0) {
    step.fault = 207;
    return step;
  }
  if (z == 0) {
    step.fault = 208;
    return step;
  }
  const Number ez = FromDouble(z);
  // ln 2 rounded to 64 bits, times log2(Z), rounded once.
  const Number ln2 = Extended([](mpfr_ptr r) { return mpfr_const_log2(r, kNearest); });
  // Kept at 256 bits, so that the product with ln 2 is in effect the only rounding of the
  // logarithm to 64 bits.
  Number log2_of_z(kTruePrecision);
  (void)mpfr_log2(log2_of_z.get(), ez.get(), kNearest);
  const Number logarithm =
      Extended([&](mpfr_ptr r) { return mpfr_mul(r, log2_of_z.get(), ln2.get(), kNearest); });
  const Number third =
      Extended([&](mpfr_ptr r) { return mpfr_div_ui(r, logarithm.get(), 3, kNearest); });
  step.extended = Extended([&](mpfr_ptr r) { return mpfr_exp(r, third.get(), kNearest); });
  step.stored = mpfr_get_d(step.extended.get(), kNearest);
  // A unit in the logarithm moves e^third by |third| units of its own; the
  // exponential's two units and the roundings come on top.
  const double third_size = std::fabs(mpfr_get_d(third.get(), kNearest));
  // For z = 8 the third of 0.693 rounds up to 1, which allows 6 units.
  step.tolerance = Units(3 + 3 * std::ceil(third_size), step.extended);
  return step;
}

// U is the larger of x + y and q, and q on a tie. The tolerance is zero, so Matches accepts a
// neighbour only if the extended value lies exactly on the rounding boundary.
Step ReferenceU(double x, double y, double q) {
  Step step;
  const Number ex = FromDouble(x);
  const Number ey = FromDouble(y);
  const Number sum =
      Extended([&](mpfr_ptr r) { return mpfr_add(r, ex.get(), ey.get(), kNearest); });
  // The comparison uses the extended sum, before it is rounded to binary64.
  if (mpfr_cmp_d(sum.get(), q) <= 0) {
    step.stored = q;
    step.extended = FromDouble(q);
  } else {
    step.stored = mpfr_get_d(sum.get(), kNearest);
    step.extended = sum;
    // 1e308 + 1.5e308 fits the extended range but exceeds the largest binary64, about 1.8e308.
    if (std::isinf(step.stored)) step.fault = 205;
  }
  (void)mpfr_set_zero(step.tolerance.get(), 1);
  return step;
}

// Each stage takes the binary64 value stored by the one before, and the first fault decides, since
// a fault ends the run.
unsigned ExpectedFault(double x, double y) {
  const Step z = ReferenceZ(x, y);
  if (z.fault != 0) return z.fault;
  const Step q = ReferenceQ(z.stored);
  if (q.fault != 0) return q.fault;
  return ReferenceU(x, y, q.stored).fault;
}

// Keeps the order of the pairs. Faulting pairs beyond the limit for their fault number are
// dropped, so the two lists may hold fewer pairs than came in.
PartedPairs PartByExpectedFault(const std::vector<std::pair<double, double>>& pairs,
                                int fault_runs_per_kind) {
  PartedPairs parted;
  std::map<unsigned, int> faults_of_kind;
  for (const auto& pair : pairs) {
    const unsigned fault = ExpectedFault(pair.first, pair.second);
    if (fault == 0) {
      parted.normal.push_back(pair);
    } else if (faults_of_kind[fault]++ < fault_runs_per_kind) {
      parted.faulting.push_back(pair);
    }
  }
  return parted;
}

// `neighbour` becomes true only when the value is accepted across a rounding boundary, not when it
// is equal.
bool Matches(const Step& step, double stored, bool& neighbour) {
  neighbour = false;
  if (std::signbit(stored) == std::signbit(step.stored) && stored == step.stored) return true;
  if (!std::isfinite(stored) || !std::isfinite(step.stored)) return false;
  // Only the adjacent binary64 may pass. Values still equal here are zeros of opposite sign, which
  // nextafter alone would let through.
  if (stored != std::nextafter(step.stored, stored) || stored == step.stored) return false;
  // The rounding boundary between the two, and the extended value's distance.
  const WideExponentRange wide;
  // Becomes the midpoint of the two values, exact at 256 bits, then the extended value's distance
  // from it. Between 1 and 1 + 2^-52 the boundary is 1 + 2^-53.
  Number distance(kTruePrecision);
  (void)mpfr_set_d(distance.get(), step.stored, kNearest);
  (void)mpfr_add_d(distance.get(), distance.get(), stored, kNearest);
  (void)mpfr_div_2ui(distance.get(), distance.get(), 1, kNearest);
  (void)mpfr_sub(distance.get(), step.extended.get(), distance.get(), kNearest);
  neighbour = mpfr_cmpabs(distance.get(), step.tolerance.get()) <= 0;
  return neighbour;
}

// Gives the first `count` 64-bit words of the binary fraction of 2/pi, most significant first.
// Each round moves 64 bits above the point, takes them off as a word and keeps the rest; the 128
// extra bits keep rounding errors away from the last word.
std::vector<std::uint64_t> TwoOverPiWords(int count) {
  const WideExponentRange wide;
  Number rest(64 * static_cast<mpfr_prec_t>(count) + 128);
  (void)mpfr_const_pi(rest.get(), kNearest);
  (void)mpfr_ui_div(rest.get(), 2, rest.get(), kNearest);
  std::vector<std::uint64_t> words;
  for (int i = 0; i < count; ++i) {
    (void)mpfr_mul_2ui(rest.get(), rest.get(), 64, kNearest);
    Number word(64);
    (void)mpfr_floor(word.get(), rest.get());
    (void)mpfr_sub(rest.get(), rest.get(), word.get(), kNearest);
    (void)mpfr_div_2ui(word.get(), word.get(), 32, kNearest);
    // The word is read in two 32-bit halves because unsigned long may have only 32 bits, as on
    // Windows.
    const unsigned long high = mpfr_get_ui(word.get(), MPFR_RNDZ);
    (void)mpfr_sub_ui(word.get(), word.get(), high, kNearest);
    (void)mpfr_mul_2ui(word.get(), word.get(), 32, kNearest);
    words.push_back((std::uint64_t{high} << 32) | mpfr_get_ui(word.get(), MPFR_RNDZ));
  }
  return words;
}

}  // namespace reference
