#pragma once
// The x87's 80-bit extended value as the probes write it: the 16 bits of sign
// and exponent, and the 64-bit significand with its explicit integer bit.
// Header-only, so that the probes of the Windows build can use it too.

#include <cstdint>
#include <cstring>

namespace testing_support {

struct ExtendedBits {
  unsigned sign_and_exponent;
  std::uint64_t significand;
};

// In memory the significand comes first, then the sign and exponent; the
// bytes past those ten are padding.
inline ExtendedBits BitsOf(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  ExtendedBits bits{};
  std::uint16_t high = 0;
  std::memcpy(&bits.significand, bytes, sizeof bits.significand);
  std::memcpy(&high, bytes + sizeof bits.significand, sizeof high);
  bits.sign_and_exponent = high;
  return bits;
}

inline long double FromBits(ExtendedBits bits) {
  unsigned char bytes[sizeof(long double)] = {};
  const auto high = static_cast<std::uint16_t>(bits.sign_and_exponent);
  std::memcpy(bytes, &bits.significand, sizeof bits.significand);
  std::memcpy(bytes + sizeof bits.significand, &high, sizeof high);
  long double value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace testing_support
