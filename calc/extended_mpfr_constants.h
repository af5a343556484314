#pragma once
// The constants of the MPFR layer's elementary functions, written out
// rather than computed by MPFR at first use (which costs more than the whole
// rest of a run). tests/calc holds each against MPFR's own value.

#include <cstdint>

namespace calc::mpfr_constants {

// A significand of up to 128 bits, the top bit set: (high 2^64 + low) 2^-128,
// in [1/2, 1), times 2^exponent.
struct WideConstant {
  std::uint64_t high;
  std::uint64_t low;
  int exponent;
};

// ln 2 rounded to nearest to 64 bits: the x87's fldln2, the factor of its
// logarithm.
inline constexpr WideConstant kLn2Rounded64 = {0xB17217F7D1CF79AC, 0, 0};
// ln 2 and 2 log2(e) = 2 / ln 2, each rounded to nearest to 128 bits.
inline constexpr WideConstant kLn2 = {0xB17217F7D1CF79AB, 0xC9E3B39803F2F6AF, 0};
inline constexpr WideConstant kTwoLog2E = {0xB8AA3B295C17F0BB, 0xBE87FED0691D3E89, 2};
// 2 / pi rounded to nearest to 128 bits; pi/2 as the sum of its first 115
// bits (so that k pi/2 is exact for |k| < 2^13) and the next 128, rounded to
// nearest.
inline constexpr WideConstant kTwoOverPi = {0xA2F9836E4E441529, 0xFC2757D1F534DDC1, 0};
inline constexpr WideConstant kHalfPiHigh = {0xC90FDAA22168C234, 0xC4C6628B80DC0000, 1};
inline constexpr WideConstant kHalfPiLow = {0xE68948127044533E, 0x63A0105DF531D89D, -114};

}  // namespace calc::mpfr_constants
