#pragma once
// An exact unsigned integer of a fixed number of 64-bit words, the least
// significant first: the one multi-word arithmetic of the number formatting's
// exact path, the argument reduction, the fixed point of the MPFR layer's
// series and the 2/pi table's generator. Constexpr, no allocation.
// Namespace: numeric.
//
// The capacity is the caller's to derive: each operation that can pass it
// says so (a carry, a borrow, the bits it needs), and its user checks that
// where it is used, with a static_assert where the sizes are known.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "numeric/wide_multiply.h"

namespace numeric {

using Word = std::uint64_t;

inline constexpr int kWordBits = 64;

// The words needed for `bits` bits.
constexpr std::size_t WordsFor(int bits) {
  return static_cast<std::size_t>((bits + kWordBits - 1) / kWordBits);
}

// Where a capacity was derived wrong: a compile error in a constant
// evaluation, the end of the run otherwise.
constexpr void ExpectFits(bool fits) {
  if (!fits) std::abort();
}

template <std::size_t kWords>
struct UnsignedInteger {
  static_assert(kWords > 0);
  static constexpr int kBits = static_cast<int>(kWords) * kWordBits;

  std::array<Word, kWords> words{};

  static constexpr UnsignedInteger FromWord(Word value) {
    UnsignedInteger result;
    result.words[0] = value;
    return result;
  }
};

template <std::size_t kWords>
constexpr bool IsZero(const UnsignedInteger<kWords>& value) {
  for (const Word word : value.words) {
    if (word != 0) return false;
  }
  return true;
}

// The number of significant bits: 0 for zero.
template <std::size_t kWords>
constexpr int BitLength(const UnsignedInteger<kWords>& value) {
  for (std::size_t index = kWords; index-- > 0;) {
    if (value.words[index] != 0) {
      return static_cast<int>(index) * kWordBits +
             static_cast<int>(std::bit_width(value.words[index]));
    }
  }
  return 0;
}

// -1, 0 or 1 as a is below, equal to or above b.
template <std::size_t kWords>
constexpr int Compare(const UnsignedInteger<kWords>& a, const UnsignedInteger<kWords>& b) {
  for (std::size_t index = kWords; index-- > 0;) {
    if (a.words[index] != b.words[index]) return a.words[index] < b.words[index] ? -1 : 1;
  }
  return 0;
}

// a + b into a; the carry out of the top word.
template <std::size_t kWords>
constexpr Word Add(UnsignedInteger<kWords>& a, const UnsignedInteger<kWords>& b) {
  Word carry = 0;
  for (std::size_t i = 0; i < kWords; ++i) {
    const Word sum = a.words[i] + b.words[i];
    const Word carried = sum + carry;
    carry = Word{sum < b.words[i]} + Word{carried < sum};
    a.words[i] = carried;
  }
  return carry;
}

// a - b into a, modulo 2^kBits; the borrow out of the top word (a < b).
template <std::size_t kWords>
constexpr Word Subtract(UnsignedInteger<kWords>& a, const UnsignedInteger<kWords>& b) {
  Word borrow = 0;
  for (std::size_t i = 0; i < kWords; ++i) {
    const Word difference = a.words[i] - b.words[i];
    const Word borrowed = difference - borrow;
    borrow = Word{a.words[i] < b.words[i]} + Word{difference < borrow};
    a.words[i] = borrowed;
  }
  return borrow;
}

// value * factor into value; the word carried out of the top.
template <std::size_t kWords>
constexpr Word MultiplyByWord(UnsignedInteger<kWords>& value, Word factor) {
  Word carry = 0;
  for (Word& word : value.words) {
    const WordProduct part = MultiplyWords(word, factor);
    word = part.low + carry;
    carry = part.high + (word < carry ? 1 : 0);
  }
  return carry;
}

// The low kProductWords words of a * b, row by row. Each step adds a word
// product, the word already there and the carry: at most 2^128 - 1, so two
// words hold it. With kProductWords = A + B nothing is dropped.
template <std::size_t kProductWords, std::size_t A, std::size_t B>
constexpr UnsignedInteger<kProductWords> Multiply(const UnsignedInteger<A>& a,
                                                  const UnsignedInteger<B>& b) {
  UnsignedInteger<kProductWords> product;
  for (std::size_t i = 0; i < std::min(A, kProductWords); ++i) {
    Word carry = 0;
    for (std::size_t j = 0; j < B && i + j < kProductWords; ++j) {
      const WordProduct part = MultiplyWords(a.words[i], b.words[j]);
      Word low = part.low + product.words[i + j];
      Word high = part.high + (low < part.low ? 1 : 0);
      low += carry;
      high += low < carry ? 1 : 0;
      product.words[i + j] = low;
      carry = high;
    }
    if (i + B < kProductWords) product.words[i + B] = carry;
  }
  return product;
}

// value / divisor into value, truncated; the remainder. The divisor is
// below 2^32, so each step divides 64 bits by it, in halves of a word.
template <std::size_t kWords>
constexpr std::uint32_t DivideBySmall(UnsignedInteger<kWords>& value, std::uint32_t divisor) {
  Word remainder = 0;
  for (std::size_t index = kWords; index-- > 0;) {
    Word quotient = 0;
    for (const int half : {32, 0}) {
      const Word part = (remainder << 32) | ((value.words[index] >> half) & 0xffffffff);
      quotient |= (part / divisor) << half;
      remainder = part % divisor;
    }
    value.words[index] = quotient;
  }
  return static_cast<std::uint32_t>(remainder);
}

// The kResultWords words of `value` from bit `lowest` up: bits below bit 0
// and above the top read as zeros, so `lowest` may be negative.
template <std::size_t kResultWords, std::size_t kWords>
constexpr UnsignedInteger<kResultWords> BitsFrom(const UnsignedInteger<kWords>& value, int lowest) {
  // Word w of the result is value's words at (lowest + 64 w) and above,
  // in word units floor((lowest + 64 w) / 64) with the shift its remainder.
  const int shift = ((lowest % kWordBits) + kWordBits) % kWordBits;
  const int first = (lowest - shift) / kWordBits;
  const auto word_at = [&](int index) -> Word {
    return index >= 0 && index < static_cast<int>(kWords)
               ? value.words[static_cast<std::size_t>(index)]
               : 0;
  };
  UnsignedInteger<kResultWords> bits;
  for (std::size_t w = 0; w < kResultWords; ++w) {
    const int index = first + static_cast<int>(w);
    const Word low = word_at(index);
    bits.words[w] = shift == 0 ? low : (low >> shift) | (word_at(index + 1) << (kWordBits - shift));
  }
  return bits;
}

// value * 2^shift, for shift >= 0, keeping kWords words: the caller's check
// is BitLength(value) + shift <= kBits.
template <std::size_t kWords>
constexpr UnsignedInteger<kWords> ShiftLeft(const UnsignedInteger<kWords>& value, int shift) {
  return BitsFrom<kWords>(value, -shift);
}

// floor(value / 2^shift), for shift >= 0.
template <std::size_t kWords>
constexpr UnsignedInteger<kWords> ShiftRight(const UnsignedInteger<kWords>& value, int shift) {
  return BitsFrom<kWords>(value, shift);
}

// The 128 bits of `value` from its highest set bit down, as two words (the
// high one's top bit set), for a non-zero value; bits below bit 0 read as
// zeros.
template <std::size_t kWords>
constexpr UnsignedInteger<2> TopWords(const UnsignedInteger<kWords>& value) {
  return BitsFrom<2>(value, BitLength(value) - 2 * kWordBits);
}

}  // namespace numeric
