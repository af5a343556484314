#include "calc/trigonometry.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "calc/two_over_pi.h"
#include "calc/x87.h"
#include "numeric/extended_bits.h"
#include "numeric/wide_multiply.h"

// Why integer arithmetic, and one way for every argument: the product of the
// argument's 64-bit significand with a 256-bit window of 2/pi gives the
// fraction of v * 2/pi to within 2^-191, whatever the exponent. Even where v
// lies next to a multiple of pi/2 (the fraction's leading zeros are about 64
// for the closest 64-bit significands below 2^64, a few more over the whole
// exponent range), that leaves r its full 64 bits and more. The window costs
// a few integer multiplications, with no second method to keep consistent
// and no floating-point operation that could trap on a huge value.

namespace calc {
namespace {

using Word = std::uint64_t;

// An unsigned integer of N 64-bit words, the least significant first.
template <std::size_t N>
using Wide = std::array<Word, N>;

// The low N words of a * b, row by row. Each step adds a word product, the
// word already there and the carry: at most 2^128 - 1, so two words hold it.
template <std::size_t N, std::size_t A, std::size_t B>
inline Wide<N> Multiply(const Wide<A>& a, const Wide<B>& b) {
  Wide<N> product{};
  for (std::size_t i = 0; i < A; ++i) {
    Word carry = 0;
    for (std::size_t j = 0; j < B && i + j < N; ++j) {
      const numeric::WordProduct part = numeric::MultiplyWords(a[i], b[j]);
      Word low = part.low + product[i + j];
      Word high = part.high + (low < part.low ? 1 : 0);
      low += carry;
      high += low < carry ? 1 : 0;
      product[i + j] = low;
      carry = high;
    }
    if (i + B < N) product[i + B] = carry;
  }
  return product;
}

// value + 1, dropping what carries out of the top word.
template <std::size_t N>
void Increment(Wide<N>& value) {
  for (Word& word : value) {
    if (++word != 0) return;
  }
}

template <std::size_t N>
Wide<N> Negate(Wide<N> value) {
  for (Word& word : value) word = ~word;
  Increment(value);
  return value;
}

// The index of the highest set bit; -1 for zero.
template <std::size_t N>
int HighestBit(const Wide<N>& value) {
  for (std::size_t index = N; index-- > 0;) {
    if (value[index] != 0)
      return static_cast<int>(64 * index) + 63 - std::countl_zero(value[index]);
  }
  return -1;
}

// The 64 bits of `value` from bit `lowest` up; bits below bit 0 are zeros.
template <std::size_t N>
inline Word BitsFrom(const Wide<N>& value, int lowest) {
  if (lowest <= -64) return 0;
  if (lowest < 0) return value[0] << -lowest;
  const auto word = static_cast<std::size_t>(lowest / 64);
  const int shift = lowest % 64;
  Word bits = word < N ? value[word] >> shift : 0;
  if (shift != 0 && word + 1 < N) bits |= value[word + 1] << (64 - shift);
  return bits;
}

// The 128 bits of `value` from bit `top` down.
template <std::size_t N>
inline Wide<2> TopBits(const Wide<N>& value, int top) {
  return {BitsFrom(value, top - 127), BitsFrom(value, top - 63)};
}

// 256 bits of 2/pi from bit `first` after the point (bit 1 is the first
// one), as one integer; `first` may be as low as 1 - 128.
Wide<4> TwoOverPiWindow(int first) {
  const int offset = first - 1 + kTwoOverPiLeadingZeroBits;
  const auto word = static_cast<std::size_t>(offset / 64);
  const int shift = offset % 64;
  Wide<4> window{};
  for (std::size_t i = 0; i < 4; ++i) {
    const Word high = kTwoOverPiWords[word + i];
    const Word next = kTwoOverPiWords[word + i + 1];
    window[3 - i] = shift == 0 ? high : (high << shift) | (next >> (64 - shift));
  }
  return window;
}

using numeric::kExtendedExponentBias;
using numeric::kExtendedExponentMask;
using numeric::kExtendedSignBit;
using numeric::kExtendedSignificandBits;

// significand * 2^(exponent - 63), for a significand with its top bit set and
// an exponent inside the normal range.
long double Encode(Word significand, int exponent, bool negative) {
  const unsigned sign = negative ? kExtendedSignBit : 0;
  return numeric::ExtendedFromBits(
      {sign | static_cast<unsigned>(exponent + kExtendedExponentBias), significand});
}

// v = quadrant * pi/2 + high + low, modulo 2 pi, with |high + low| <= pi/4 and
// low below one unit in the last place of high.
struct Reduced {
  unsigned quadrant;
  long double high;
  long double low;
};

// pi/4 is 0xc90fdaa22168c234c4... * 2^-64; a significand up to these 64 bits
// with the exponent of pi/4 is below it.
constexpr Word kQuarterPiSignificand = 0xc90fdaa22168c234;
constexpr int kQuarterPiExponent = -1;

// The product of the significand with the window is v * 2/pi with its point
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
  Wide<4> fraction;  // |f| * 2^254
  bool below;        // f < 0: |v| lies below quadrant * pi/2
};

// The first step, all integer: for |v| = m 2^(e-63), with m the significand.
// Bit i of 2/pi (weight 2^-i) adds a multiple of 4 to |v| * 2/pi for every
// i <= e - 65: those are left out, and the window from bit e - 64 on makes
// m * window = |v| * 2/pi * 2^254, modulo 4 * 2^254.
Quadrant QuadrantOf(Word significand, int exponent) {
  const Wide<4> window = TwoOverPiWindow(exponent - 64);
  Wide<4> fraction = Multiply<4>(Wide<1>{significand}, window);
  const Word top = fraction[3];
  // A fraction of one half or more rounds up: it becomes 1 - fraction, which
  // modulo 1 is its negation.
  const bool below = ((top >> kHalfBitInTopWord) & 1) != 0;
  if (below) fraction = Negate(fraction);
  fraction[3] &= kFractionOfTopWord;
  const auto quadrant = static_cast<unsigned>((top >> kPointInTopWord) + (below ? 1 : 0)) & 3;
  return {quadrant, fraction, below};
}

// pi/2 to 128 bits: pi/2 * 2^127, truncated.
constexpr Wide<2> kHalfPi = {0xc4c6628b80dc1cd1, 0xc90fdaa22168c234};
constexpr int kHalfPiBits = 127;
// The fraction's bits kept, from its highest set bit down.
constexpr int kKeptFractionBits = 128;

struct HighLow {
  long double high;
  long double low;
};

// The second step: r = fraction * 2^-254 * pi/2, as high + low. With the
// fraction's top 128 bits T, from bit `highest`: r = T * kHalfPi *
// 2^(highest - 127 - 254 - 127), and T * kHalfPi lies in [2^254, 2^256).
HighLow TimesHalfPi(const Wide<4>& fraction, bool negative) {
  const int highest = HighestBit(fraction);
  if (highest < 0) return {negative ? -0.0L : 0.0L, 0};
  const Wide<4> scaled = Multiply<4>(TopBits(fraction, highest), kHalfPi);
  const int scaled_top = HighestBit(scaled);
  const Wide<2> bits = TopBits(scaled, scaled_top);
  const int exponent = highest - (kKeptFractionBits - 1) - kFractionBits - kHalfPiBits + scaled_top;
  const long double high = Encode(bits[1], exponent, negative);
  // The next 64 bits, exactly (a conversion of 64 bits to extended is), in
  // units of 2^(exponent - 127), 64 bits below high's last place.
  const int low_unit = exponent - (kExtendedSignificandBits - 1) - kExtendedSignificandBits;
  const long double low_scale =
      Encode(Word{1} << (kExtendedSignificandBits - 1), low_unit, negative);
  return {high, static_cast<long double>(bits[0]) * low_scale};
}

Reduced Reduce(long double v) {
  const numeric::ExtendedBits parts = numeric::ExtendedBitsOf(v);
  const int exponent =
      static_cast<int>(parts.sign_and_exponent & kExtendedExponentMask) - kExtendedExponentBias;
  // Zero, subnormals, |v| <= pi/4, infinities and NaNs go to the instruction
  // unchanged.
  if (exponent < kQuarterPiExponent ||
      (exponent == kQuarterPiExponent && parts.significand <= kQuarterPiSignificand) ||
      exponent == static_cast<int>(kExtendedExponentMask) - kExtendedExponentBias) {
    return {0, v, 0};
  }
  const Quadrant q = QuadrantOf(parts.significand, exponent);
  // v's sign, in one place: -v lies as far below the quadrant -k as v lies
  // above k, so the quadrant turns round and r changes sign.
  const bool negative = (parts.sign_and_exponent & kExtendedSignBit) != 0;
  const HighLow r = TimesHalfPi(q.fraction, negative != q.below);
  return {negative ? (4 - q.quadrant) & 3 : q.quadrant, r.high, r.low};
}

}  // namespace

x87::SineCosine SineAndCosine(long double v) {
  const Reduced r = Reduce(v);
  const x87::SineCosine part = x87::SineAndCosineOfReduced(r.high);
  // sin(h + l) = sin h + l cos h and cos(h + l) = cos h - l sin h, to far
  // below the last place since l is below one unit of h.
  const long double sine = part.sine + r.low * part.cosine;
  const long double cosine = part.cosine - r.low * part.sine;
  switch (r.quadrant) {
    case 0:
      return {sine, cosine};
    case 1:
      return {cosine, -sine};
    case 2:
      return {-sine, -cosine};
    default:
      return {-cosine, sine};
  }
}

}  // namespace calc
