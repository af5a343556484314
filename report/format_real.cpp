#include "report/format_real.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "report/format_real_figure.h"

namespace report {
namespace {

using detail::Figure;

constexpr int kMaxDecimals = 216;
constexpr int kMaxText = static_cast<int>(kMaxRealText);

char DigitAt(const Figure& figure, int index) {
  return index < figure.length ? figure.digits[static_cast<std::size_t>(index)] : '0';
}

// Whether dropping the digits from `index` on goes up: a dropped 5..9 does,
// and so does a dropped 4 followed by at least three digits, the one before
// the last being 8 or 9 and all between them 9. The last digit is not looked at.
bool DroppedDigitsGoUp(const Figure& figure, int index) {
  const char dropped = DigitAt(figure, index);
  if (dropped != '4') return dropped > '4';
  const int second_to_last = figure.length - 2;
  if (figure.length - 1 - index < 3 || DigitAt(figure, second_to_last) < '8') return false;
  for (int i = index + 1; i < second_to_last; ++i) {
    if (DigitAt(figure, i) != '9') return false;
  }
  return true;
}

// One unit more in the last digit: a 9 becomes 0 and carries to the left, the
// zeros a carry leaves at the end are dropped, and a carry out of the first
// digit (or a unit for an empty figure) gives "1" one place higher.
void AddUnitToLastDigit(Figure& figure) {
  int last = figure.length - 1;
  while (last >= 0 && figure.digits[static_cast<std::size_t>(last)] == '9') --last;
  if (last < 0) {
    figure.digits[0] = '1';
    figure.length = 1;
    ++figure.exponent;
    return;
  }
  ++figure.digits[static_cast<std::size_t>(last)];
  figure.length = last + 1;
}

// Keeps the first `kept` digits of the figure, half up on what is dropped.
void CutAfter(Figure& figure, int kept) {
  if (kept < 0) {
    figure.length = 0;
    return;
  }
  if (kept >= figure.length) return;
  const bool up = DroppedDigitsGoUp(figure, kept);
  figure.length = kept;
  // Mostly the last kept digit is below 9 and just takes the unit, if any:
  // no branch on the rounding itself, which is as good as random.
  char& last = figure.digits[static_cast<std::size_t>(std::max(kept - 1, 0))];
  if (kept > 0 && last != '9') {
    last = static_cast<char>(last + (up ? 1 : 0));
  } else if (up) {
    AddUnitToLastDigit(figure);
  }
}

// The text is assembled in fixed-size blocks, which may write past the end
// of what they add; the next piece or the slack at the buffer's end takes it.
constexpr int kBlock = 16;
constexpr int kSlack = 2 * kBlock;

char* PutZeros(char* out, int count) {
  static constexpr char kZeros[kBlock + 1] = "0000000000000000";
  for (int i = 0; i < count; i += kBlock) std::memcpy(out + i, kZeros, kBlock);
  return out + std::max(count, 0);
}

// Figure digits from..to; the figure's room after its digits covers the copy.
char* PutFigureDigits(char* out, const Figure& figure, int from, int to) {
  if (to <= from) return out;
  std::memcpy(out, figure.digits.data() + from, detail::kFigureDigits);
  return out + (to - from);
}

int IntegerPartLength(const Figure& figure) {
  return figure.exponent <= 0 || figure.length == 0 ? 1 : figure.exponent;
}

// Sign, integer part, and d decimals after a point when d is above 0.
char* PutFixed(char* out, bool negative, const Figure& figure, int decimals) {
  if (negative) *out++ = '-';
  const int exponent = figure.exponent;
  int used = 0;  // figure digits written so far
  if (exponent <= 0 || figure.length == 0) {
    *out++ = '0';
  } else {
    used = std::min(exponent, figure.length);
    out = PutFigureDigits(out, figure, 0, used);
    out = PutZeros(out, exponent - used);
  }
  if (decimals == 0) return out;
  *out++ = '.';
  const char* const first_decimal = out;
  if (exponent < 0) out = PutZeros(out, std::min(decimals, -exponent));
  out = PutFigureDigits(out, figure, used, figure.length);
  return PutZeros(out, decimals - static_cast<int>(out - first_decimal));
}

// Sign or blank, d1 "." and the next digits up to `digits` in all, then "E",
// the sign and at least three digits of exponent - 1.
char* PutExponentForm(char* out, bool negative, const Figure& figure, int digits) {
  *out++ = negative ? '-' : ' ';
  *out++ = DigitAt(figure, 0);
  *out++ = '.';
  for (int i = 1; i < digits; ++i) *out++ = DigitAt(figure, i);
  *out++ = 'E';
  const int power = figure.exponent - 1;
  *out++ = power < 0 ? '-' : '+';
  const int magnitude = power < 0 ? -power : power;
  char reversed[8];
  int count = 0;
  for (int rest = magnitude; rest > 0 || count < 3; rest /= 10) {
    reversed[count++] = static_cast<char>('0' + rest % 10);
  }
  while (count > 0) *out++ = reversed[--count];
  return out;
}

// Blanks in front of `text` up to `width`, into `field`; returns the length.
std::size_t InField(std::string_view text, int width, std::span<char, kMaxRealText> field) {
  const auto size = std::max(static_cast<std::size_t>(width), text.size());
  const std::size_t blanks = size - text.size();
  std::memset(field.data(), ' ', blanks);
  std::memcpy(field.data() + blanks, text.data(), text.size());
  return size;
}

}  // namespace

std::size_t FormatReal(double value, int d, int w, std::span<char, kMaxRealText> text) {
  const int decimals = std::clamp(d, 0, kMaxDecimals);
  const int width = std::clamp(w, 0, kMaxText);

  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const bool non_finite = ((bits >> 52) & 0x7FF) == 0x7FF;
  if (non_finite) {
    const bool nan = (bits & ((std::uint64_t{1} << 52) - 1)) != 0;
    return InField(nan ? "Nan" : negative ? "-Inf" : "+Inf", width, text);
  }

  const bool zero = (bits << 1) == 0;
  Figure figure = zero ? Figure{{}, 0, 1} : detail::FigureOf(value);

  char scratch[kMaxText + kSlack];
  char* end = nullptr;
  // Cut at the last decimal. The fixed text passes 255 characters only from
  // an exponent of 38 up (a sign, the point and 216 decimals leave 38 places),
  // where this cut keeps all 17 digits: the exponent form below still starts
  // from the whole figure.
  CutAfter(figure, figure.exponent + decimals);
  const int fixed_length =
      (negative ? 1 : 0) + IntegerPartLength(figure) + (decimals > 0 ? decimals + 1 : 0);
  if (fixed_length <= kMaxText) {
    end = PutFixed(scratch, negative, figure, decimals);
  } else {
    // Significant digits so that the text fills the field: width - 7, 2..17.
    const int digits = std::clamp(width - 7, 2, detail::kFigureDigits);
    CutAfter(figure, digits);
    end = PutExponentForm(scratch, negative, figure, digits);
  }
  return InField(std::string_view(scratch, static_cast<std::size_t>(end - scratch)), width, text);
}

}  // namespace report
