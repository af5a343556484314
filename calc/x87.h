#pragma once
// The x87 layer's instructions (calc/extended_x87.h): those the formula needs,
// each in a small helper. They run in whatever floating-point environment is in
// force; with the run's faults unmasked, an invalid operand, a zero logarithm
// or an overflowing store ends the run inside the helper that meets it.
// Volatile, so that no fault is moved out of its call or dropped with an unused
// result. Always inlined, unoptimised builds too: a fault then lies in the
// caller's code and frame, where the run-time error report names it (at -O2
// and -O3 the compilers inline them anyway, to within an fxch).

#include <cstdint>

#include "calc/constants.h"

namespace calc::x87 {

// sqrt(v), correctly rounded; negative v (but not -0) is an invalid operation.
[[gnu::always_inline]] inline long double SquareRoot(long double v) {
  long double root = 0;
  asm volatile("fsqrt" : "=t"(root) : "0"(v));
  return root;
}

struct SineCosine {
  long double sine;
  long double cosine;
};

// sin(v) and cos(v), v in radians, in one instruction. Accurate only where it
// has no reduction of its own to do, |v| <= pi/4; calc/trigonometry.h reduces
// any argument to that range first.
[[gnu::always_inline]] inline SineCosine SineAndCosineOfReduced(long double v) {
  SineCosine result{};
  // fsincos replaces st(0) by the sine and pushes the cosine.
  asm volatile("fsincos" : "=t"(result.cosine), "=u"(result.sine) : "0"(v));
  return result;
}

// ln(v) in one step: ln 2 (64-bit significand) times log2(v). A zero v is a
// division by zero, a negative one an invalid operation.
[[gnu::always_inline]] inline long double NaturalLogarithm(long double v) {
  long double logarithm = 0;
  // fyl2x: st(1) * log2(st(0)), popping; ln 2 goes under v.
  asm volatile("fldln2\n\tfxch %%st(1)\n\tfyl2x" : "=t"(logarithm) : "0"(v) : "st(1)");
  return logarithm;
}

// v rounded to an integer in the current rounding mode (to nearest, ties even).
[[gnu::always_inline]] inline long double RoundToInteger(long double v) {
  long double rounded = 0;
  asm volatile("frndint" : "=t"(rounded) : "0"(v));
  return rounded;
}

// 2^t - 1 for |t| <= 1.
[[gnu::always_inline]] inline long double TwoToThePowerMinusOne(long double t) {
  long double power = 0;
  asm volatile("f2xm1" : "=t"(power) : "0"(t));
  return power;
}

// v * 2^n for an integral n.
[[gnu::always_inline]] inline long double ScaleByPowerOfTwo(long double v, long double n) {
  long double scaled = 0;
  asm volatile("fscale" : "=t"(scaled) : "0"(v), "u"(n));
  return scaled;
}

// significand * 2^(exponent - 64), exactly: a 64-bit significand fits.
constexpr long double ValueOf(std::uint64_t significand, int exponent) {
  long double value = static_cast<long double>(significand);
  for (int i = 64; i > exponent; --i) value /= 2;
  for (int i = 64; i < exponent; ++i) value *= 2;
  return value;
}

// e^v to within 2 units in the last place of the 64-bit significand, over
// the range of calc/extended.h's contract.
[[gnu::always_inline]] inline long double Exponential(long double v) {
  using constants::kLn2;
  using constants::kLog2E;
  constexpr long double kLog2OfE = ValueOf(constants::Rounded64(kLog2E), kLog2E.exponent);
  // ln 2 in two parts: its first 32 bits, so that n * kLn2High is exact for
  // any n the range gives, and the next 64, rounded to nearest.
  constexpr std::uint64_t kHigh32 = 0xffffffff00000000;
  constexpr long double kLn2High = ValueOf(kLn2.high & kHigh32, kLn2.exponent);
  constexpr long double kLn2Low =
      ValueOf(constants::Rounded64({kLn2.high << 32 | kLn2.low >> 32, kLn2.low << 32, 0}),
              kLn2.exponent - 32);
  // e^v = 2^n * e^r with n = round(v / ln 2) and |r| <= ln 2 / 2.
  const long double n = RoundToInteger(v * kLog2OfE);
  const long double r = (v - n * kLn2High) - n * kLn2Low;
  // e^r = 2^(r log2 e), |r log2 e| <= 1/2 is inside f2xm1's range.
  return ScaleByPowerOfTwo(TwoToThePowerMinusOne(r * kLog2OfE) + 1.0L, n);
}

// a < b as an ordered comparison: a NaN in either is an invalid operation.
// The fwait delivers that fault here rather than at some later instruction.
[[gnu::always_inline]] inline bool IsLess(long double a, long double b) {
  bool less = false;
  // fcomip st(1): compares a (st) with b (st(1)) and pops a; CF is a < b.
  asm volatile("fcomip %%st(1), %%st\n\tfwait" : "=@ccc"(less) : "t"(a), "u"(b) : "st");
  return less;
}

// v rounded to binary64 and stored in `real`. The x87 raises a store's fault
// (an overflow) only at its next instruction: the fwait makes that here.
[[gnu::always_inline]] inline void StoreReal(double& real, long double v) {
  asm volatile("fstpl %0\n\tfwait" : "=m"(real) : "t"(v) : "st");
}

}  // namespace calc::x87
