#pragma once
// The text of a binary64 value in fixed notation, as every number of the
// report is shown. Namespace: report.

#include <string>

namespace report {

// `value` with `d` decimals (0..216) in a field of `w` characters (0..255):
// rounded first to 17 significant digits, then half up at the last decimal;
// blanks in front up to w. "+Inf", "-Inf", "Nan" for the non-finite values;
// the exponent form when the fixed text would pass 255 characters.
// Out-of-range d and w are clamped. No state, no failure, thread-safe, and no
// floating-point operation on the value.
std::string FormatReal(double value, int d, int w);

}  // namespace report
