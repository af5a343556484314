#pragma once
// The argument reduction of both layers' sine and cosine: a finite v as
// v = quadrant * pi/2 + r, modulo 2 pi, with |r| <= pi/4 and a little, r to
// 128 bits. All in integer arithmetic against the digits of 2/pi
// (calc/two_over_pi.h), the same way for every exponent, so that no argument
// loses digits next to a multiple of pi/2 and none raises a floating-point
// exception. The x87 layer hands r to the x87's fsincos, the MPFR layer to
// its series (calc/mpfr_series.cpp).

#include <cstdint>

#include "calc/constants.h"
#include "numeric/unsigned_integer.h"

namespace calc {

// An argument by the bits of an extended number: |v| = significand *
// 2^(exponent - 63), the significand's top bit set for a normal number.
struct ExtendedArgument {
  std::uint64_t significand;
  int exponent;
  bool negative;
};

struct ReducedArgument {
  unsigned quadrant;  // modulo 4
  // |r| = magnitude * 2^(exponent - 127), the magnitude's top bit set; zero
  // for r = 0, which no finite non-zero v gives but a computed one could.
  numeric::UnsignedInteger<2> magnitude;
  int exponent;
  bool negative;
  // magnitude is within 2^-error_bits |r| of the true |r|.
  int error_bits;
};

// |v| <= pi/4, zero and the subnormals included: v is its own r, quadrant 0.
// pi/4's significand is pi/2's top 64 bits, which a significand up to them
// with pi/4's exponent stays below (pi/2 is 0.785... * 2^1, pi/4 is
// 1.57... * 2^-1).
constexpr bool NeedsNoReduction(const ExtendedArgument& v) {
  constexpr std::uint64_t kQuarterPiSignificand = constants::kHalfPi.high;
  constexpr int kQuarterPiExponent = constants::kHalfPi.exponent - 2;
  return v.exponent < kQuarterPiExponent ||
         (v.exponent == kQuarterPiExponent && v.significand <= kQuarterPiSignificand);
}

// For a finite v with |v| > pi/4.
ReducedArgument Reduce(const ExtendedArgument& v);

// sin v and cos v from sin r and cos r by the quadrant: the sine is cos r in
// the odd quadrants, and each takes its sign from where v lies on the circle.
struct QuadrantParts {
  bool swapped;         // sin v = +-cos r, cos v = +-sin r
  bool sine_negated;    // quadrants 2 and 3
  bool cosine_negated;  // quadrants 1 and 2
};

constexpr QuadrantParts PartsOfQuadrant(unsigned quadrant) {
  return {(quadrant & 1) != 0, (quadrant & 2) != 0, quadrant == 1 || quadrant == 2};
}

}  // namespace calc
