#pragma once
// The constants of the elementary functions, written out once for both
// layers of the extended type; tests/calc holds each against MPFR's own value.
// The 2/pi that argument reduction multiplies by is a table of its own
// (calc/two_over_pi.h).

#include <cstdint>

namespace calc::constants {

// A significand of 128 bits, the top bit set: (high 2^64 + low) 2^-128, in
// [1/2, 1), times 2^exponent.
struct Constant {
  std::uint64_t high;
  std::uint64_t low;
  int exponent;
};

// pi/2 truncated to 128 bits: below the true value by less than 2^-127 of it.
inline constexpr Constant kHalfPi = {0xC90FDAA22168C234, 0xC4C6628B80DC1CD1, 1};
// ln 2 and log2(e) = 1 / ln 2, each rounded to nearest to 128 bits.
inline constexpr Constant kLn2 = {0xB17217F7D1CF79AB, 0xC9E3B39803F2F6AF, 0};
inline constexpr Constant kLog2E = {0xB8AA3B295C17F0BB, 0xBE87FED0691D3E89, 1};

// The 64 bits of a constant from its top, rounded to nearest (no constant
// here lies near a tie, nor carries out of the word).
constexpr std::uint64_t Rounded64(const Constant& constant) {
  return constant.high + (constant.low >> 63);
}

// ln 2 rounded to nearest to 64 bits: the x87's fldln2, the factor of the
// logarithm in both layers.
inline constexpr Constant kLn2Rounded64 = {Rounded64(kLn2), 0, kLn2.exponent};

}  // namespace calc::constants
