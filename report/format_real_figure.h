#pragma once
// The first rounding stage of FormatReal: the 17 significant digits ("the
// figure") of a binary64 magnitude, from its exact decimal expansion. Internal
// to FormatReal, which cuts them further where it must; declared apart so
// that its tests can check figures directly.

#include <cstdint>

namespace report::detail {

// The magnitude as 0.d1 d2 ... dL x 10^exponent with d1 not zero: `digits` is
// d1 d2 ... dL as an integer of exactly `length` (L) digits. An empty figure
// (length 0) is zero.
struct Figure {
  std::uint64_t digits;
  int length;
  int exponent;
};

// The figure of a finite, non-zero value; the sign bit is ignored. The first
// 18 significant digits of the exact expansion, rounded to 17 with ties to
// even on the 18th (anything non-zero after it breaks the tie).
Figure FigureOf(double value);

// -1, 0 or +1 as significand * 2^binary_exponent / 10^decimal_exponent is
// below, equal to or above n; exact. For a binary64's significand and
// exponent with a decimal exponent that brings the quotient below 2^64.
int CompareScaled(std::uint64_t significand, int binary_exponent, int decimal_exponent,
                  std::uint64_t n);

}  // namespace report::detail
