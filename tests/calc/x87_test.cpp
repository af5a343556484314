// The accuracy of the formula's own exponential and logarithm against the C
// library's long double functions, over the arguments ComputeU can give them.

#include <gtest/gtest.h>

#include <cmath>

#include "calc/x87.h"

namespace {

// |a - b| in units of the last place of b's 64-bit significand.
long double UlpsApart(long double a, long double b) {
  int exponent = 0;
  (void)std::frexp(b, &exponent);
  return std::fabs(a - b) / std::ldexp(1.0L, exponent - 64);
}

// A third of the logarithm of any positive binary64 value lies within
// (-249, 237); the sweep covers that range with irregular steps.
TEST(X87Exponential, IsWithinTwoUnitsInTheLastPlace) {
  long double worst = 0;
  long double worst_at = 0;
  for (int i = -250000; i <= 250000; ++i) {
    const long double v = i * (250.0L / 250000) + 1e-7L * (i % 7);
    const long double ulps = UlpsApart(calc::x87::Exponential(v), std::exp(v));
    if (ulps > worst) {
      worst = ulps;
      worst_at = v;
    }
  }
  EXPECT_LE(worst, 2.0L) << "at " << worst_at;
}

// A Z of 1 has a cube root of exactly 1.
TEST(X87Exponential, IsOneAtZero) {
  EXPECT_EQ(calc::x87::Exponential(0.0L), 1.0L);
  EXPECT_EQ(calc::x87::Exponential(-0.0L), 1.0L);
}

// From the smallest subnormal binary64 value to the largest.
TEST(X87NaturalLogarithm, IsWithinOneUnitInTheLastPlace) {
  long double worst = 0;
  long double worst_at = 0;
  for (int i = 1; i <= 200000; ++i) {
    const long double v = std::ldexp(1.0L + i / 200000.0L, i % 2098 - 1075);
    const long double ulps = UlpsApart(calc::x87::NaturalLogarithm(v), std::log(v));
    if (ulps > worst) {
      worst = ulps;
      worst_at = v;
    }
  }
  EXPECT_LE(worst, 1.0L) << "at " << worst_at;
  EXPECT_EQ(calc::x87::NaturalLogarithm(1.0L), 0.0L);
}

}  // namespace
