#pragma once
// The x87's 80-bit extended format by its bits: in memory the 64-bit
// significand with its explicit integer bit, then 16 bits of sign and 15-bit
// exponent biased by 16383; the bytes past those ten are padding.
// Namespace: numeric.

#include <cstdint>
#include <cstring>

namespace numeric {

inline constexpr int kExtendedSignificandBits = 64;
inline constexpr unsigned kExtendedExponentMask = 0x7fff;  // all ones: infinity or NaN
inline constexpr int kExtendedExponentBias = 16383;
inline constexpr unsigned kExtendedSignBit = 0x8000;

struct ExtendedBits {
  unsigned sign_and_exponent;  // the upper 16 bits
  std::uint64_t significand;
};

inline ExtendedBits ExtendedBitsOf(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  std::uint16_t sign_and_exponent = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&sign_and_exponent, bytes + sizeof significand, sizeof sign_and_exponent);
  return {sign_and_exponent, significand};
}

inline long double ExtendedFromBits(ExtendedBits bits) {
  unsigned char bytes[sizeof(long double)] = {};
  const auto sign_and_exponent = static_cast<std::uint16_t>(bits.sign_and_exponent);
  std::memcpy(bytes, &bits.significand, sizeof bits.significand);
  std::memcpy(bytes + sizeof bits.significand, &sign_and_exponent, sizeof sign_and_exponent);
  long double value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace numeric
