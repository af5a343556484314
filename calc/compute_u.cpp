#include "calc/compute_u.h"

#include "calc/trigonometry.h"
#include "calc/x87.h"

namespace calc {

double Z;
double Q;

// Every intermediate is a long double, the x87's 80-bit extended format; only
// Z, Q and the sum become binary64. No floating-point value is compared with
// the language's operators: both comparisons must signal on a NaN.
double ComputeU(double x, double y) {
  const long double ex = x;
  const long double ey = y;

  // x - y < 0 is strict: x = y, and +0 against -0, take the second branch.
  if (x87::IsLess(ex - ey, 0.0L)) {
    x87::StoreReal(Z, x87::SquareRoot(ex) + Sine(ey));
  } else {
    // The product is not rounded to binary64 first; its sine and cosine come
    // from one reduction of it.
    const x87::SineCosine tangent_parts = SineAndCosine(ey * ex);
    x87::StoreReal(Z, tangent_parts.sine / tangent_parts.cosine);
  }

  // The cube root through the logarithm of the stored Z: a Z of zero or below
  // is a fault, not a value. The third is a true division by 3.
  x87::StoreReal(Q, x87::Exponential(x87::NaturalLogarithm(Z) / 3.0L));

  // The larger of Q and the sum, Q when they tie; the sum is rounded once to
  // the 64-bit significand, then to binary64.
  const long double sum = ex + ey;
  if (!x87::IsLess(Q, sum)) return Q;
  double rounded_sum = 0;
  x87::StoreReal(rounded_sum, sum);
  return rounded_sum;
}

}  // namespace calc
