#include "calc/trigonometry.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "calc/two_over_pi.h"
#include "calc/x87.h"

// Why integer arithmetic, and one way for every argument: the product of the
// argument's 64-bit significand with a 256-bit window of 2/pi gives the
// fraction of v * 2/pi to within 2^-191, whatever the exponent. Even where v
// lies next to a multiple of pi/2 (the fraction's leading zeros are about 64
// for the closest 64-bit significands below 2^64, a few more over the whole
// exponent range), that leaves r its full 64 bits and more. The window costs
// a few integer multiplications, with no second method to keep consistent
// and no floating-point operation that could trap on a huge value.

namespace calc::x87 {
namespace {

using Word = std::uint64_t;

// An unsigned integer of N 64-bit words, the least significant first.
template <std::size_t N>
using Wide = std::array<Word, N>;

struct WordPair {
  Word high;
  Word low;
};

// a * b in full, from four 32-bit products (no 128-bit type on 32-bit x86).
[[gnu::always_inline]] inline WordPair MultiplyWords(Word a, Word b) {
  constexpr Word kLow32 = 0xffffffff;
  const Word a_low = a & kLow32;
  const Word a_high = a >> 32;
  const Word b_low = b & kLow32;
  const Word b_high = b >> 32;
  const Word low_low = a_low * b_low;
  const Word high_low = a_high * b_low;
  const Word low_high = a_low * b_high;
  const Word high_high = a_high * b_high;
  // At most (2^32 - 1) * 2 + (2^32 - 1)^2 = 2^64 - 1: no carry is lost.
  const Word middle = (low_low >> 32) + (high_low & kLow32) + low_high;
  return {high_high + (high_low >> 32) + (middle >> 32), (middle << 32) | (low_low & kLow32)};
}

// The low N words of a * b, row by row. Each step adds a word product, the
// word already there and the carry: at most 2^128 - 1, so two words hold it.
template <std::size_t N, std::size_t A, std::size_t B>
[[gnu::always_inline]] inline Wide<N> Multiply(const Wide<A>& a, const Wide<B>& b) {
  Wide<N> product{};
  for (std::size_t i = 0; i < A; ++i) {
    Word carry = 0;
    for (std::size_t j = 0; j < B && i + j < N; ++j) {
      const WordPair part = MultiplyWords(a[i], b[j]);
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
[[gnu::always_inline]] inline Word BitsFrom(const Wide<N>& value, int lowest) {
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
[[gnu::always_inline]] inline Wide<2> TopBits(const Wide<N>& value, int top) {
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

// pi/2 * 2^127, truncated: pi/2 to 128 bits.
constexpr Wide<2> kHalfPi = {0xc4c6628b80dc1cd1, 0xc90fdaa22168c234};

// The 80-bit extended format: a 64-bit significand with its integer bit, then
// the sign and a 15-bit exponent biased by 16383.
constexpr int kExponentBias = 16383;
constexpr unsigned kExponentMask = 0x7fff;
constexpr std::uint16_t kSignBit = 0x8000;

struct ExtendedParts {
  Word significand;
  std::uint16_t sign_and_exponent;
};

ExtendedParts Decode(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  ExtendedParts parts{};
  std::memcpy(&parts.significand, bytes, sizeof parts.significand);
  std::memcpy(&parts.sign_and_exponent, bytes + sizeof parts.significand,
              sizeof parts.sign_and_exponent);
  return parts;
}

// significand * 2^(exponent - 63), for a significand with its top bit set and
// an exponent inside the normal range.
long double Encode(Word significand, int exponent, bool negative) {
  const auto sign_and_exponent =
      static_cast<std::uint16_t>((negative ? kSignBit : 0) | (exponent + kExponentBias));
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + sizeof significand, &sign_and_exponent, sizeof sign_and_exponent);
  long double value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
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

Reduced Reduce(long double v) {
  const ExtendedParts parts = Decode(v);
  const int exponent = static_cast<int>(parts.sign_and_exponent & kExponentMask) - kExponentBias;
  const bool negative = (parts.sign_and_exponent & kSignBit) != 0;
  // Zero, subnormals, |v| <= pi/4, infinities and NaNs go to the instruction
  // unchanged.
  if (exponent < -1 || (exponent == -1 && parts.significand <= kQuarterPiSignificand) ||
      exponent == static_cast<int>(kExponentMask) - kExponentBias) {
    return {0, v, 0};
  }

  // v = m 2^(e-63) with m the significand. Bit i of 2/pi (weight 2^-i) adds a
  // multiple of 4 to v * 2/pi for every i <= e - 65: those are left out, and
  // the window from bit e - 64 on makes m * window = v * 2/pi * 2^254, modulo
  // 4 * 2^254. Its two top bits are the quadrant, the 254 below the fraction.
  const Wide<4> window = TwoOverPiWindow(exponent - 64);
  const Wide<4> product = Multiply<4>(Wide<1>{parts.significand}, window);
  const Word top = product[3];
  unsigned quadrant = static_cast<unsigned>(top >> 62);
  Wide<4> fraction = product;
  fraction[3] &= ~(Word{3} << 62);
  // A fraction of one half or more rounds up: v * 2/pi = k + f, |f| <= 1/2.
  bool fraction_negative = false;
  if ((top >> 61 & 1) != 0) {
    quadrant = (quadrant + 1) & 3;
    fraction = Negate(fraction);
    fraction[3] &= ~(Word{3} << 62);
    fraction_negative = true;
  }
  if (negative) quadrant = (4 - quadrant) & 3;
  const bool r_negative = negative != fraction_negative;

  const int highest = HighestBit(fraction);
  if (highest < 0) return {quadrant, r_negative ? -0.0L : 0.0L, 0};

  // r = fraction * 2^-254 * pi/2. With the fraction's top 128 bits T, from
  // bit `highest`: r = T * kHalfPi * 2^(highest - 127 - 254 - 127), and
  // T * kHalfPi lies in [2^254, 2^256).
  const Wide<4> scaled = Multiply<4>(TopBits(fraction, highest), kHalfPi);
  const int scaled_top = HighestBit(scaled);
  const Wide<2> bits = TopBits(scaled, scaled_top);
  const int r_exponent = highest - 508 + scaled_top;
  const long double high = Encode(bits[1], r_exponent, r_negative);
  // The next 64 bits, exactly: a conversion of 64 bits to extended is exact.
  const long double low_scale = Encode(Word{1} << 63, r_exponent - 127, r_negative);
  return {quadrant, high, static_cast<long double>(bits[0]) * low_scale};
}

}  // namespace

SineCosine SineAndCosine(long double v) {
  const Reduced r = Reduce(v);
  const SineCosine part = SineAndCosineOfReduced(r.high);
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

}  // namespace calc::x87
