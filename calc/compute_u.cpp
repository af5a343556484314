#include "calc/compute_u.h"

#include "calc/extended.h"

namespace calc {

double Z;
double Q;

// Every intermediate is Extended; only Z, Q and the sum become binary64. No
// value is compared with the language's operators: both comparisons must
// fault on a NaN.
double ComputeU(double x, double y) {
  const Extended ex = ToExtended(x);
  const Extended ey = ToExtended(y);

  // x - y < 0 is strict: x = y, and +0 against -0, take the second branch.
  if (IsLess(ex - ey, ToExtended(0))) {
    StoreReal(Z, SquareRoot(ex) + SineAndCosine(ey).sine);
  } else {
    // The product is not rounded to binary64 first; its sine and cosine come
    // from one reduction of it.
    const SineCosine tangent_parts = SineAndCosine(ey * ex);
    StoreReal(Z, tangent_parts.sine / tangent_parts.cosine);
  }

  // The cube root through the logarithm of the stored Z: a Z of zero or below
  // is a fault, not a value. The third is a true division by 3.
  StoreReal(Q, Exponential(NaturalLogarithm(ToExtended(Z)) / ToExtended(3)));

  // The larger of Q and the sum, Q when they tie; the sum is rounded once to
  // the 64-bit significand, then to binary64.
  const Extended sum = ex + ey;
  if (!IsLess(ToExtended(Q), sum)) return Q;
  double rounded_sum = 0;
  StoreReal(rounded_sum, sum);
  return rounded_sum;
}

}  // namespace calc
