#pragma once
// The MPFR layer of the extended type (calc/extended.h), where there is no x87:
// a GNU MPFR number of 64 bits with the x87's exponent range and subnormals,
// every operation rounded once to nearest, ties to even. The faults the x87
// would raise are tests after each operation: a NaN made from numbers is an
// invalid operation, an infinity made from a finite operand by division or by
// the logarithm is a division by zero, a finite result beyond the range an
// overflow. NaN operands pass through quietly, as on the x87; both comparisons
// fault on them. calc/extended_mpfr.cpp is MPFR's plumbing and those tests;
// the logarithm, exponential, sine and cosine try their series first
// (calc/mpfr_series.h).

#include <mpfr.h>

namespace calc {

// One number, its significand stored in the object itself: no allocation.
class Extended {
 public:
  Extended();
  Extended(const Extended& other);
  Extended& operator=(const Extended& other);
  ~Extended() = default;

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  static constexpr int kLimbs = (64 + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
  mpfr_t value_;
  mp_limb_t limbs_[kLimbs];
};

struct SineCosine {
  Extended sine;
  Extended cosine;
};

Extended ToExtended(double v);
Extended operator-(const Extended& a, const Extended& b);
Extended operator*(const Extended& a, const Extended& b);
Extended operator+(const Extended& a, const Extended& b);
Extended operator/(const Extended& a, const Extended& b);
Extended SquareRoot(const Extended& v);
SineCosine SineAndCosine(const Extended& v);
// As the x87 forms it: ln 2 rounded to 64 bits times log2(v), rounded once.
Extended NaturalLogarithm(const Extended& v);
Extended Exponential(const Extended& v);
bool IsLess(const Extended& a, const Extended& b);
void StoreReal(double& real, const Extended& v);

// The logarithm's slow path, where the fast one (calc/mpfr_series.h)
// declines: RN64(RN64(ln 2) * log2 v) into `result`, rounded once, and
// MPFR's ternary value. Declared for the layer's tests, whose ordinary
// arguments all take the fast path.
int LogarithmRoundedOnce(mpfr_ptr result, mpfr_srcptr v);

}  // namespace calc
