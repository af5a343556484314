#pragma once
// A slow, deliberately plain second implementation of FormatReal's rules, for
// comparison: the exact decimal expansion by schoolbook digit arithmetic, and
// the text built digit by digit from it. Shares no code with FormatReal.

#include <string>

namespace format_reference {

// A finite non-zero magnitude as exactly 0.digits x 10^exponent, without
// trailing zeros.
struct Decimal {
  std::string digits;
  int exponent;
};
Decimal ExactDecimal(double value);

// The 17-digit figure (shorter when a carry dropped zeros) and its exponent;
// "" with exponent 1 for zero.
struct Figure {
  std::string digits;
  int exponent;
};
Figure FigureOf(double value);

// The whole text for every binary64 and every d and w.
std::string Format(double value, int d, int w);

}  // namespace format_reference
