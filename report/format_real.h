#pragma once
// The text of a binary64 value in fixed notation, as every number of the
// report is shown. Namespace: report.

#include <cstddef>
#include <span>

namespace report {

// `value` with `d` decimals (0..216) in a field of `w` characters (0..255):
// its exact value rounded first to 17 significant digits (ties to even), then
// half up at the last decimal, where a dropped 4 before a run of nines also
// goes up; "-" for a set sign bit, blanks in front up to w. "+Inf", "-Inf"
// and "Nan" for the non-finite values; the exponent form (" 1.0E+300" with
// w - 7 digits, 2..17) when the fixed text would pass 255 characters.
// Out-of-range d and w are clamped. No state, no failure, thread-safe, no
// heap, and no floating-point operation on the value.
inline constexpr std::size_t kMaxRealText = 255;

// Writes the text into `text` and returns its length; what follows the text
// in `text` may be overwritten.
std::size_t FormatReal(double value, int d, int w, std::span<char, kMaxRealText> text);

}  // namespace report
