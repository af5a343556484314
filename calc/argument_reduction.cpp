#include "calc/argument_reduction.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "calc/constants.h"
#include "calc/two_over_pi.h"
#include "numeric/extended_bits.h"

// Why integer arithmetic, and one way for every argument: the product of the
// argument's 64-bit significand with a 256-bit window of 2/pi gives the
// fraction of |v| * 2/pi to within 2^-190, whatever the exponent. Even where v
// lies next to a multiple of pi/2 (the fraction's leading zeros are about 64
// for the closest 64-bit significands below 2^64, a few more over the whole
// exponent range), that leaves r its 128 bits. The window costs a few integer
// multiplications, with no second method to keep consistent.

namespace calc {
namespace {

using numeric::UnsignedInteger;
using numeric::Word;

// 256 bits of 2/pi from bit `first` after the point (bit 1 is the first
// one), as one integer; `first` may be as low as 1 - kTwoOverPiLeadingZeroBits.
UnsignedInteger<4> TwoOverPiWindow(int first) {
  const int offset = first - 1 + kTwoOverPiLeadingZeroBits;
  const auto word = static_cast<std::size_t>(offset / 64);
  const int shift = offset % 64;
  UnsignedInteger<4> window;
  for (std::size_t i = 0; i < 4; ++i) {
    const Word high = kTwoOverPiWords[word + i];
    const Word next = kTwoOverPiWords[word + i + 1];
    window.words[3 - i] = shift == 0 ? high : (high << shift) | (next >> (64 - shift));
  }
  return window;
}

// The largest finite exponent's window, and the word after it, lie inside the
// table.
constexpr int kLargestExponent =
    numeric::kExtendedExponentMask - 1 - numeric::kExtendedExponentBias;
static_assert((kLargestExponent - 64 - 1 + kTwoOverPiLeadingZeroBits) / 64 + 4 <
              static_cast<int>(std::size(kTwoOverPiWords)));

// The product of the significand with the window is |v| * 2/pi with its point
// 254 bits up, modulo 4: the two bits above the point, the top of its last
// word, are the quadrant; the 254 below, the fraction.
constexpr int kFractionBits = 254;
constexpr int kPointInTopWord = kFractionBits - 3 * 64;                // 62
constexpr Word kFractionOfTopWord = (Word{1} << kPointInTopWord) - 1;  // below the point
constexpr int kHalfBitInTopWord = kPointInTopWord - 1;                 // the fraction's first bit

// |v| * 2/pi = quadrant + f, with f the fraction rounded to the nearest
// quadrant: |f| <= 1/2.
struct Quadrant {
  unsigned quadrant;
  UnsignedInteger<4> fraction;  // |f| * 2^254
  bool below;                   // f < 0: |v| lies below quadrant * pi/2
};

// The first step: for |v| = m 2^(e-63). Bit i of 2/pi (weight 2^-i) adds a
// multiple of 4 to |v| * 2/pi for every i <= e - 65: those are left out, and
// the window from bit e - 64 on makes m * window = |v| * 2/pi * 2^254, modulo
// 4 * 2^254. The bits past the window, from e + 192 on, are worth less than
// m 2^(e-63) 2^-(e+191) = m 2^-254: below m < 2^64 units of the fraction.
Quadrant QuadrantOf(Word significand, int exponent) {
  const UnsignedInteger<4> window = TwoOverPiWindow(exponent - 64);
  UnsignedInteger<4> fraction =
      numeric::Multiply<4>(UnsignedInteger<1>::FromWord(significand), window);
  const Word top = fraction.words[3];
  // A fraction of one half or more rounds up: it becomes 1 - fraction, which
  // modulo 1 is its negation.
  const bool below = ((top >> kHalfBitInTopWord) & 1) != 0;
  if (below) {
    UnsignedInteger<4> negated;
    (void)numeric::Subtract(negated, fraction);  // 0 - fraction, modulo 2^256
    fraction = negated;
  }
  fraction.words[3] &= kFractionOfTopWord;
  const auto quadrant = static_cast<unsigned>((top >> kPointInTopWord) + (below ? 1 : 0)) & 3;
  return {quadrant, fraction, below};
}

// pi/2 * 2^127, truncated.
constexpr UnsignedInteger<2> kHalfPi = {{constants::kHalfPi.low, constants::kHalfPi.high}};
constexpr int kHalfPiBits = 127;
// The fraction's bits kept, from its highest set bit down.
constexpr int kKeptFractionBits = 128;
// The error of the fraction: below 2^64 units (QuadrantOf).
constexpr int kFractionErrorBits = 64;

// The second step: r = fraction * 2^-254 * pi/2. With the fraction's top 128
// bits T, from bit `highest`: r = T * kHalfPi * 2^(highest - 127 - 254 - 127),
// and T * kHalfPi lies in [2^254, 2^256). Relative to r, the fraction is
// within 2^(64 - highest), and T, pi/2 and the product's top 128 bits are each
// truncated by less than 2^-127: |r| within 2^(64 - highest) + 3 2^-127 <
// 2^-(min(highest - 64, 125) - 1).
ReducedArgument TimesHalfPi(const UnsignedInteger<4>& fraction, unsigned quadrant, bool negative) {
  const int highest = numeric::BitLength(fraction) - 1;
  if (highest < 0) return {quadrant, {}, 0, negative, 0};
  const UnsignedInteger<4> scaled = numeric::Multiply<4>(numeric::TopWords(fraction), kHalfPi);
  const int scaled_top = numeric::BitLength(scaled) - 1;
  const int exponent = highest - (kKeptFractionBits - 1) - kFractionBits - kHalfPiBits + scaled_top;
  const int error_bits = std::min(highest - kFractionErrorBits, 125) - 1;
  return {quadrant, numeric::TopWords(scaled), exponent, negative, error_bits};
}

}  // namespace

ReducedArgument Reduce(const ExtendedArgument& v) {
  const Quadrant q = QuadrantOf(v.significand, v.exponent);
  // v's sign, in one place: -v lies as far below the quadrant -k as v lies
  // above k, so the quadrant turns round and r changes sign.
  return TimesHalfPi(q.fraction, v.negative ? (4 - q.quadrant) & 3 : q.quadrant,
                     v.negative != q.below);
}

}  // namespace calc
