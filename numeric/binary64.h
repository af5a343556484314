#pragma once
// A binary64 (double) by its bits: the sign bit, 11 exponent bits biased by
// 1023, 52 fraction bits; and the decimal exponent of a power of two.
// Namespace: numeric.

#include <cstdint>

namespace numeric {

inline constexpr int kBinary64FractionBits = 52;
inline constexpr std::uint64_t kBinary64FractionMask =
    (std::uint64_t{1} << kBinary64FractionBits) - 1;
inline constexpr int kBinary64ExponentField = 0x7FF;  // all ones: infinity or NaN
inline constexpr int kBinary64ExponentBias = 1023;

constexpr bool Binary64SignBit(std::uint64_t bits) { return (bits >> 63) != 0; }

// 0 for zero and the subnormals, kBinary64ExponentField for the non-finite.
constexpr int Binary64BiasedExponent(std::uint64_t bits) {
  return static_cast<int>((bits >> kBinary64FractionBits) & kBinary64ExponentField);
}

// A finite magnitude as significand * 2^exponent, the significand below 2^53.
struct Binary64Magnitude {
  std::uint64_t significand;
  int exponent;
};

// The last place of a significand is 2^(biased - 1075); the subnormals, which
// have no hidden bit, have that of the smallest normals, 2^-1074, which is
// also the smallest subnormal.
inline constexpr int kBinary64LastPlaceBias = kBinary64ExponentBias + kBinary64FractionBits;
inline constexpr int kBinary64SmallestBinaryLog = 1 - kBinary64LastPlaceBias;
// The largest finite value lies below 2^1024.
inline constexpr int kBinary64LargestBinaryLog = kBinary64ExponentField - 1 - kBinary64ExponentBias;

constexpr Binary64Magnitude Binary64MagnitudeOf(std::uint64_t bits) {
  constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kBinary64FractionBits;
  const std::uint64_t fraction = bits & kBinary64FractionMask;
  const int biased = Binary64BiasedExponent(bits);
  return {biased == 0 ? fraction : fraction | kHiddenBit,
          biased == 0 ? kBinary64SmallestBinaryLog : biased - kBinary64LastPlaceBias};
}

// floor(t * log10(2)), exact for every binary exponent of a binary64 and
// beyond (78913 / 2^18 is log10(2) to within 3e-6).
constexpr int FloorLog10OfPowerOfTwo(int t) { return (t * 78913) >> 18; }

}  // namespace numeric
