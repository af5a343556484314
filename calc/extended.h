#pragma once
// The extended-precision type the formula is written over: a 64-bit
// significand, the x87's exponent range with its subnormals, rounding to
// nearest with ties to even. One layer is built in, chosen by the build:
//   extended_x87.h   the x87's own arithmetic (x86-64, i386, Windows)
//   extended_mpfr.h  GNU MPFR at 64 bits where there is no x87
// Both are held to ExtendedArithmetic below: the formula and the MPFR layer's
// own source include this header, so that a build checks each layer it
// compiles. An invalid operation (207), a division by zero (208) or an
// overflow (205) ends the run with its run-time error inside the operation
// that meets it; underflow and inexact results pass silently.

#include <concepts>

#ifdef CALC_EXTENDED_MPFR
#include "calc/extended_mpfr.h"
#else
#include "calc/extended_x87.h"
#endif

namespace calc {

// What a layer gives for Extended values a and b; "ulp" is a unit in the last
// place of the 64-bit significand of the true value.
template <class E>
concept ExtendedArithmetic = std::copyable<E> && requires(const E a, const E b, double& real) {
  // Exact: every binary64 value is an extended one.
  { ToExtended(0.0) } -> std::same_as<E>;
  // Each rounded once.
  { a - b } -> std::same_as<E>;
  { a* b } -> std::same_as<E>;
  { a + b } -> std::same_as<E>;
  { a / b } -> std::same_as<E>;
  // Correctly rounded; the root of -0 is -0, of a negative a NaN (207).
  { SquareRoot(a) } -> std::same_as<E>;
  // sin a and cos a, a in radians, from one reduction, each within 2 ulp; an
  // infinite a is 207.
  requires std::same_as<decltype(SineAndCosine(a).sine), E>;
  requires std::same_as<decltype(SineAndCosine(a).cosine), E>;
  // ln 2 rounded to 64 bits times log2 a, rounded once: within 1 ulp. A zero
  // a is 208, a negative one 207.
  { NaturalLogarithm(a) } -> std::same_as<E>;
  // e^a within 2 ulp over what ComputeU gives it, a third of the logarithm
  // of a positive binary64 value (|a| < 249).
  { Exponential(a) } -> std::same_as<E>;
  // a < b, ordered: a NaN in either is 207.
  { IsLess(a, b) } -> std::same_as<bool>;
  // a rounded once to binary64 and stored; a finite a beyond its range is 205.
  { StoreReal(real, a) } -> std::same_as<void>;
};

static_assert(ExtendedArithmetic<Extended>);

}  // namespace calc
