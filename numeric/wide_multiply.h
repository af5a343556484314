#pragma once
// The full product of two 64-bit words, for the integer arithmetic of the
// argument reduction and of the number formatting. Namespace: numeric.
//
// With a 128-bit type (64-bit targets) the compiler's own widening multiply;
// without one (32-bit x86) four 32-bit products, each a single instruction
// there. Both are exact, so every target computes the same bits.

#include <cstdint>

namespace numeric {

struct WordProduct {
  std::uint64_t high;
  std::uint64_t low;
};

// a * b in full.
constexpr WordProduct MultiplyWords(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;
  const Unsigned128 product = static_cast<Unsigned128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  constexpr std::uint64_t kLow32 = 0xffffffff;
  const std::uint64_t a_low = a & kLow32;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & kLow32;
  const std::uint64_t b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high;
  // At most (2^32 - 1) * 2 + (2^32 - 1)^2 = 2^64 - 1: no carry is lost.
  const std::uint64_t middle = (low_low >> 32) + (high_low & kLow32) + low_high;
  return {a_high * b_high + (high_low >> 32) + (middle >> 32), (middle << 32) | (low_low & kLow32)};
#endif
}

// The high word of a * b.
constexpr std::uint64_t MultiplyHigh(std::uint64_t a, std::uint64_t b) {
  return MultiplyWords(a, b).high;
}

}  // namespace numeric
