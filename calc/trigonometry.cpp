#include "calc/trigonometry.h"

#include <cstdint>

#include "calc/argument_reduction.h"
#include "calc/x87.h"
#include "numeric/extended_bits.h"

namespace calc {
namespace {

using numeric::kExtendedExponentBias;
using numeric::kExtendedExponentMask;
using numeric::kExtendedSignBit;
using numeric::kExtendedSignificandBits;

// significand * 2^(exponent - 63), for a significand with its top bit set and
// an exponent inside the normal range.
long double Encode(std::uint64_t significand, int exponent, bool negative) {
  const unsigned sign = negative ? kExtendedSignBit : 0;
  return numeric::ExtendedFromBits(
      {sign | static_cast<unsigned>(exponent + kExtendedExponentBias), significand});
}

// r as high + low, low below one unit in the last place of high: the
// reduction's 128 bits, split in two 64-bit significands (each exact).
struct HighLow {
  long double high;
  long double low;
};

HighLow SplitInTwo(const ReducedArgument& r) {
  if (numeric::IsZero(r.magnitude)) return {r.negative ? -0.0L : 0.0L, 0};
  const long double high = Encode(r.magnitude.words[1], r.exponent, r.negative);
  // The low word in units of 2^(exponent - 127), 64 bits below high's last
  // place.
  const int low_unit = r.exponent - (kExtendedSignificandBits - 1) - kExtendedSignificandBits;
  const long double low_scale =
      Encode(std::uint64_t{1} << (kExtendedSignificandBits - 1), low_unit, r.negative);
  return {high, static_cast<long double>(r.magnitude.words[0]) * low_scale};
}

}  // namespace

x87::SineCosine SineAndCosine(long double v) {
  const numeric::ExtendedBits parts = numeric::ExtendedBitsOf(v);
  const unsigned biased = parts.sign_and_exponent & kExtendedExponentMask;
  const ExtendedArgument argument = {parts.significand,
                                     static_cast<int>(biased) - kExtendedExponentBias,
                                     (parts.sign_and_exponent & kExtendedSignBit) != 0};
  // Zero, subnormals, |v| <= pi/4, infinities and NaNs go to the instruction
  // unchanged.
  if (biased == kExtendedExponentMask || NeedsNoReduction(argument)) {
    return x87::SineAndCosineOfReduced(v);
  }
  const ReducedArgument reduced = Reduce(argument);
  const HighLow r = SplitInTwo(reduced);
  const x87::SineCosine part = x87::SineAndCosineOfReduced(r.high);
  // sin(h + l) = sin h + l cos h and cos(h + l) = cos h - l sin h, to far
  // below the last place since l is below one unit of h.
  const long double sine = part.sine + r.low * part.cosine;
  const long double cosine = part.cosine - r.low * part.sine;
  const QuadrantParts quadrant = PartsOfQuadrant(reduced.quadrant);
  const long double sine_part = quadrant.swapped ? cosine : sine;
  const long double cosine_part = quadrant.swapped ? sine : cosine;
  return {quadrant.sine_negated ? -sine_part : sine_part,
          quadrant.cosine_negated ? -cosine_part : cosine_part};
}

}  // namespace calc
