#include "report/format_real.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "report/format_real_figure.h"

// How the text is made. The figure (17 digits as one integer) is cut at the
// last decimal by integer arithmetic: a division by a power of ten done as a
// multiplication, and the dropped digits compared with one bound that holds
// both the half-up rule and the four-and-nines rule. What is left is again an
// integer of at most 17 digits; its decimal digits are formed eight at a time,
// and the text goes straight into the caller's storage, its blanks counted
// from its length beforehand.

namespace report {
namespace {

using detail::Figure;
using detail::kFigureDigits;
using std::uint64_t;

constexpr int kMaxDecimals = 216;
constexpr int kMaxText = static_cast<int>(kMaxRealText);

// ---------------------------------------------------------------------------
// The cut.

// floor(2^power / divisor) by long division, one bit at a time, for a
// quotient below 2^64.
constexpr uint64_t PowerOfTwoOver(int power, uint64_t divisor) {
  uint64_t quotient = 0;
  uint64_t remainder = 1;  // stays below the divisor, so doubling it can't overflow
  for (int i = 0; i < power; ++i) {
    remainder *= 2;
    const bool bit = remainder >= divisor;
    quotient = quotient * 2 + (bit ? 1 : 0);
    remainder -= bit ? divisor : 0;
  }
  return quotient;
}

// What dropping the last n digits of a figure takes, for n from 1 to 17.
struct DroppedDigits {
  uint64_t unit;        // 10^n
  uint64_t up_from;     // the dropped rest from which the kept digits go up
  uint64_t reciprocal;  // floor(2^(64 + shift) / 10^n) + 1
  int shift;            // floor(log2(10^n))
};

constexpr auto kDroppedDigits = [] {
  std::array<DroppedDigits, kFigureDigits + 1> table{};
  uint64_t unit = 1;
  for (std::size_t n = 1; n < table.size(); ++n) {
    const uint64_t half = unit * 5;  // 5 * 10^(n-1): a dropped 5..9
    unit *= 10;
    // With three or more digits after a dropped 4, "up" also takes 4 9...9 8x
    // and 4 9...9 9x, the rests from 5 * 10^(n-1) - 20 up to it.
    const uint64_t up_from = n >= 4 ? half - 20 : half;
    const int shift = static_cast<int>(std::bit_width(unit)) - 1;
    table[n] = {unit, up_from, PowerOfTwoOver(64 + shift, unit) + 1, shift};
  }
  return table;
}();

inline uint64_t PowerOfTen(int n) {
  return n == 0 ? 1 : kDroppedDigits[static_cast<std::size_t>(n)].unit;
}

// The high half of a * b.
inline uint64_t MultiplyHigh(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;
  return static_cast<uint64_t>(static_cast<Unsigned128>(a) * b >> 64);
#else
  const uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
  const uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
  const uint64_t high_low = a_high * b_low;
  const uint64_t low_high = a_low * b_high;
  const uint64_t middle =
      ((a_low * b_low) >> 32) + (high_low & 0xFFFFFFFFu) + (low_high & 0xFFFFFFFFu);
  return a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32);
#endif
}

// Keeps the first `kept` digits of the figure, half up on what is dropped (the
// four-and-nines rule included). A carry out of the first digit leaves
// 10^kept, one digit more with the exponent one higher: the same value as the
// figure "1" there.
inline Figure CutAfter(const Figure& figure, int kept) {
  if (kept >= figure.length) return figure;
  if (kept < 0) return {0, 0, figure.exponent};
  const DroppedDigits& dropped = kDroppedDigits[static_cast<std::size_t>(figure.length - kept)];
  // The reciprocal exceeds 2^(64 + shift) / 10^n by at most 1, and 2^(64 +
  // shift) is above 2^63 * 10^n: so the product exceeds digits / 10^n by less
  // than 1 / 10^n for digits below 2^63, too little to pass an integer.
  const uint64_t quotient = MultiplyHigh(figure.digits, dropped.reciprocal) >> dropped.shift;
  const uint64_t rest = figure.digits - quotient * dropped.unit;
  const uint64_t digits = quotient + (rest >= dropped.up_from ? 1 : 0);
  const int carried_out = digits == PowerOfTen(kept) ? 1 : 0;
  return {digits, kept + carried_out, figure.exponent + carried_out};
}

// ---------------------------------------------------------------------------
// Decimal digits.

// Lane-wise division by multiplication: (v * 10486) >> 20 is v / 100 for
// every v below 10^4, and (v * 103) >> 10 is v / 10 below 100.
constexpr bool LaneQuotientsAreExact() {
  for (std::uint32_t v = 0; v < 10000; ++v) {
    if ((v * 10486) >> 20 != v / 100) return false;
    if (v < 100 && (v * 103) >> 10 != v / 10) return false;
  }
  return true;
}
static_assert(LaneQuotientsAreExact());
static_assert(std::endian::native == std::endian::little, "digit bytes are laid out first-lowest");

// Eight ASCII digits of a value below 10^8, the first in the lowest byte:
// two 4-digit halves, then four 2-digit quarters, then the digits, each step
// on all lanes at once.
inline uint64_t EightDigits(std::uint32_t value) {
  constexpr uint64_t kAsciiZeros = 0x3030303030303030;
  const uint64_t halves = value / 10000 | uint64_t{value % 10000} << 32;
  const uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007F;
  const uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;
  const uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000F;
  return (tens | (quarters - tens * 10) << 8) + kAsciiZeros;
}

// The 17 digits of a value below 10^17, leading zeros included, in
// out[0..17). Values below 10^8 (all short texts) take one conversion.
inline void PutSeventeenDigits(uint64_t value, char* out) {
  constexpr uint64_t kTenToThe8 = 100000000;
  constexpr uint64_t kAsciiZeros = 0x3030303030303030;
  const uint64_t upper = value / kTenToThe8;  // 9 digits
  const uint64_t lower = EightDigits(static_cast<std::uint32_t>(value - upper * kTenToThe8));
  std::memcpy(out + 9, &lower, sizeof lower);
  if (upper == 0) {
    std::memcpy(out, &kAsciiZeros, sizeof kAsciiZeros);
    out[8] = '0';
    return;
  }
  const uint64_t middle = EightDigits(static_cast<std::uint32_t>(upper % kTenToThe8));
  out[0] = static_cast<char>('0' + upper / kTenToThe8);
  std::memcpy(out + 1, &middle, sizeof middle);
}

// The digits of a figure or a cut, padded: 17 of them from index 0, then
// slack for copies of fixed size that start inside them.
struct DigitText {
  std::array<char, 2 * kFigureDigits> chars;
};

// ---------------------------------------------------------------------------
// The text.

// Writes runs of digits and puts the point before the last `decimals` of
// `total` digits (no point for d = 0).
class DigitWriter {
 public:
  DigitWriter(char* out, int total, int decimals)
      : out_(out), before_point_(decimals > 0 ? total - decimals : total + 1) {}

  void Zeros(int count) { Put(nullptr, count); }
  void Copy(const char* from, int count) { Put(from, count); }
  char* end() const { return out_; }

 private:
  void Put(const char* from, int count) {
    while (count > 0) {
      if (before_point_ == 0) *out_++ = '.';
      const int run = before_point_ > 0 ? std::min(count, before_point_) : count;
      if (from == nullptr) {
        std::memset(out_, '0', static_cast<std::size_t>(run));
      } else {
        std::memcpy(out_, from, static_cast<std::size_t>(run));
        from += run;
      }
      out_ += run;
      count -= run;
      before_point_ -= run;
    }
  }

  char* out_;
  int before_point_;
};

// The fixed text, as digits: the figure's digits after the cut, then the
// zeros up to the last decimal, all after as many leading zeros as make at
// least d + 1 digits.
struct FixedLayout {
  int figure_digits;
  int trailing_zeros;
  int total;  // digits of the text; the point stands before the last d
};

FixedLayout LayOut(const Figure& cut, int decimals) {
  const int trailing_zeros = std::max(cut.exponent + decimals - cut.length, 0);
  return {cut.length, trailing_zeros, std::max(cut.length + trailing_zeros, decimals + 1)};
}

int FixedLength(bool negative, const FixedLayout& layout, int decimals) {
  return (negative ? 1 : 0) + layout.total + (decimals > 0 ? 1 : 0);
}

// The short and common case: every digit of the text lies among the 17, and
// the storage has room for copies of 17 and 16 characters after the field.
constexpr int kLongestCopy = kFigureDigits;

bool IsShort(const FixedLayout& layout, int field) {
  return layout.trailing_zeros == 0 && layout.total <= kFigureDigits &&
         field + kLongestCopy <= kMaxText;
}

// Two copies of fixed size: the integer part, and the decimals after the point.
char* PutShortFixed(char* out, const DigitText& digits, const FixedLayout& layout, int decimals) {
  const char* const first = digits.chars.data() + (kFigureDigits - layout.total);
  std::memcpy(out, first, kFigureDigits);
  out += layout.total - decimals;
  if (decimals == 0) return out;
  *out = '.';
  std::memcpy(out + 1, digits.chars.data() + (kFigureDigits - decimals), kFigureDigits - 1);
  return out + 1 + decimals;
}

char* PutFixed(char* out, const DigitText& digits, const FixedLayout& layout, int decimals) {
  DigitWriter writer(out, layout.total, decimals);
  writer.Zeros(layout.total - layout.figure_digits - layout.trailing_zeros);
  writer.Copy(digits.chars.data() + (kFigureDigits - layout.figure_digits), layout.figure_digits);
  writer.Zeros(layout.trailing_zeros);
  return writer.end();
}

// The exponent form's length: a sign or blank, `digits` digits with a point
// after the first, "E", a sign and three digits. Three always suffice: the
// exponent of a binary64's figure lies between -323 and 310.
int ExponentFormLength(int digits) { return digits + 7; }

// Sign or blank, d1 "." and the next digits up to `digits` in all, then "E",
// the sign and the three digits of exponent - 1.
char* PutExponentForm(char* out, bool negative, const Figure& cut, int digits) {
  // The cut leaves `digits` digits, one more after a carry out of d1, or
  // fewer for a shorter figure: bring them to `digits`.
  const uint64_t shown = cut.length > digits ? cut.digits / 10
                                             : cut.digits * PowerOfTen(digits - cut.length);
  DigitText text;
  PutSeventeenDigits(shown, text.chars.data());
  const char* const first = text.chars.data() + (kFigureDigits - digits);
  *out++ = negative ? '-' : ' ';
  *out++ = first[0];
  *out++ = '.';
  std::memcpy(out, first + 1, static_cast<std::size_t>(digits - 1));
  out += digits - 1;
  *out++ = 'E';
  const int power = cut.exponent - 1;
  *out++ = power < 0 ? '-' : '+';
  const int magnitude = power < 0 ? -power : power;
  *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// Blanks in front of a text of `length` up to `width`: the blanks are written
// and the text's start is returned.
char* PutBlanks(char* out, int length, int width) {
  const int blanks = std::max(width - length, 0);
  std::memset(out, ' ', static_cast<std::size_t>(blanks));
  return out + blanks;
}

std::size_t PutNonFinite(bool nan, bool negative, int width, std::span<char, kMaxRealText> text) {
  const std::string_view word = nan ? "Nan" : negative ? "-Inf" : "+Inf";
  char* out = PutBlanks(text.data(), static_cast<int>(word.size()), width);
  std::memcpy(out, word.data(), word.size());
  return static_cast<std::size_t>(out + word.size() - text.data());
}

}  // namespace

std::size_t FormatReal(double value, int d, int w, std::span<char, kMaxRealText> text) {
  const int decimals = std::clamp(d, 0, kMaxDecimals);
  const int width = std::clamp(w, 0, kMaxText);

  const auto bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    return PutNonFinite((bits & ((uint64_t{1} << 52) - 1)) != 0, negative, width, text);
  }

  const bool zero = (bits << 1) == 0;
  const Figure figure = zero ? Figure{0, 0, 1} : detail::FigureOf(value);
  // Cut at the last decimal. The fixed text passes 255 characters only from
  // an exponent of 38 up (a sign, the point and 216 decimals leave 38 places),
  // where this cut keeps all 17 digits: the exponent form below still starts
  // from the whole figure.
  const Figure cut = CutAfter(figure, figure.exponent + decimals);
  const FixedLayout layout = LayOut(cut, decimals);
  const int fixed_length = FixedLength(negative, layout, decimals);

  char* const start = text.data();
  if (fixed_length > kMaxText) {
    // Significant digits so that the text fills the field: width - 7, 2..17.
    const int digits = std::clamp(width - 7, 2, kFigureDigits);
    char* const out = PutBlanks(start, ExponentFormLength(digits), width);
    const char* const end = PutExponentForm(out, negative, CutAfter(figure, digits), digits);
    return static_cast<std::size_t>(end - start);
  }

  DigitText digits{};
  PutSeventeenDigits(cut.digits, digits.chars.data());
  char* out = PutBlanks(start, fixed_length, width);
  *out = '-';
  out += negative ? 1 : 0;
  const int field = static_cast<int>(out - start) + fixed_length - (negative ? 1 : 0);
  out = IsShort(layout, field) ? PutShortFixed(out, digits, layout, decimals)
                               : PutFixed(out, digits, layout, decimals);
  return static_cast<std::size_t>(out - start);
}

}  // namespace report
