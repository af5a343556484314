#include "report/format_real.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "report/format_real_figure.h"

// How the text is made. Mostly the cut at the last decimal falls inside the
// 17 digits and the text is short: then the cut comes straight from the exact
// leading digits of the value, with one division by a power of ten done as a
// multiplication, unless the first dropped digit is a 4 (the only case where
// the figure's own rounding matters). Otherwise the figure (17 digits as one
// integer) is cut the same way, its dropped digits compared with one bound
// that holds both the half-up rule and the four-and-nines rule. Either cut
// leaves an integer of at most 17 digits, whose decimal digits are formed
// four or eight at a time in registers and stored straight into the caller's
// storage, the blanks counted from the text's length beforehand.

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

// What dropping the last n digits takes, for n from 1 to 19.
struct DroppedDigits {
  uint64_t unit;        // 10^n
  uint64_t half;        // 5 * 10^(n-1): the rest from a dropped 5 up
  uint64_t four;        // 4 * 10^(n-1): the rest from a dropped 4 up
  uint64_t four_nine;   // 49 * 10^(n-2): the rest from a dropped 4 and 9 up
  uint64_t up_from;     // the rest from which a figure's cut goes up
  uint64_t reciprocal;  // floor(2^(64 + shift) / (10^n / 2)) + 1
  int shift;            // floor(log2(10^n / 2))
};

constexpr int kMostDroppedDigits = 19;  // of the 19 leading digits, none kept

constexpr auto kDroppedDigits = [] {
  std::array<DroppedDigits, kMostDroppedDigits + 1> table{};
  uint64_t unit = 1;
  for (std::size_t n = 1; n < table.size(); ++n) {
    const uint64_t tenth = unit;
    unit *= 10;
    const uint64_t half = 5 * tenth;
    // With three or more figure digits after a dropped 4, "up" also takes
    // 4 9...9 8x and 4 9...9 9x, the rests from 5 * 10^(n-1) - 20 up to half.
    const uint64_t up_from = n >= 4 ? half - 20 : half;
    const int shift = static_cast<int>(std::bit_width(half)) - 1;
    const uint64_t four_nine = n >= 2 ? 49 * (tenth / 10) : 4 * tenth;
    table[n] = {unit, half, 4 * tenth, four_nine, up_from, PowerOfTwoOver(64 + shift, half) + 1,
                shift};
  }
  return table;
}();

inline const DroppedDigits& Dropping(int n) { return kDroppedDigits[static_cast<std::size_t>(n)]; }

inline uint64_t PowerOfTen(int n) { return n == 0 ? 1 : Dropping(n).unit; }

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

// floor(value / 10^n) = floor(floor(value / 2) / (10^n / 2)), and the
// reciprocal makes the second one exact: it exceeds 2^(64 + shift) / (10^n / 2)
// by at most 1, so for a dividend below 2^63 the product exceeds the quotient
// by less than 2^63 / 2^(64 + shift), below 1 / (10^n / 2), too little to pass
// an integer.
inline uint64_t DropDigits(uint64_t value, const DroppedDigits& dropped) {
  return MultiplyHigh(value >> 1, dropped.reciprocal) >> dropped.shift;
}

// Keeps the first `kept` digits of the figure, 0 <= kept < length, half up on
// what is dropped (the four-and-nines rule included). A carry out of the first
// digit leaves 10^kept, one digit more with the exponent one higher: the same
// value as the figure "1" there.
inline Figure CutInside(const Figure& figure, int kept) {
  const DroppedDigits& dropped = Dropping(figure.length - kept);
  const uint64_t quotient = DropDigits(figure.digits, dropped);
  const uint64_t rest = figure.digits - quotient * dropped.unit;
  const uint64_t digits = quotient + (rest >= dropped.up_from ? 1 : 0);
  const int carried_out = digits == PowerOfTen(kept) ? 1 : 0;
  return {digits, kept + carried_out, figure.exponent + carried_out};
}

// The same for any `kept`: all of a shorter figure stays, and nothing of it
// when kept is negative.
Figure CutAfter(const Figure& figure, int kept) {
  if (kept >= figure.length) return figure;
  if (kept < 0) return {0, 0, figure.exponent};
  return CutInside(figure, kept);
}

// ---------------------------------------------------------------------------
// Decimal digits.

// Lane-wise division by multiplication: (v * 103) >> 10 is v / 10 for every
// v below 100.
constexpr bool LaneQuotientsAreExact() {
  for (std::uint32_t v = 0; v < 100; ++v) {
    if ((v * 103) >> 10 != v / 10) return false;
  }
  return true;
}
static_assert(LaneQuotientsAreExact());
static_assert(std::endian::native == std::endian::little, "digit bytes are laid out first-lowest");

// Eight ASCII digits of a value below 10^8, the first in the lowest byte. The
// four 2-digit pairs come from three quotients of the value itself, which do
// not wait for one another; then both digits of every pair at once.
inline uint64_t EightDigits(std::uint32_t value) {
  constexpr uint64_t kAsciiZeros = 0x3030303030303030;
  const std::uint32_t millions = value / 1000000;
  const std::uint32_t ten_thousands = value / 10000;
  const std::uint32_t hundreds = value / 100;
  const uint64_t pairs = millions | uint64_t{ten_thousands - 100 * millions} << 16 |
                         uint64_t{hundreds - 100 * ten_thousands} << 32 |
                         uint64_t{value - 100 * hundreds} << 48;
  const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000F;
  return (tens | (pairs - tens * 10) << 8) + kAsciiZeros;
}

// Four ASCII digits of a value below 10^4, the first in the lowest byte.
inline std::uint32_t FourDigits(std::uint32_t value) {
  const std::uint32_t hundreds = value / 100;
  const std::uint32_t pairs = hundreds | (value - 100 * hundreds) << 16;
  const std::uint32_t tens = (pairs * 103 >> 10) & 0x000F000F;
  return (tens | (pairs - tens * 10) << 8) + 0x30303030;
}

// The 17 digits of a value below 10^17, leading zeros included, held as
// words: d1, then d2..d9 and d10..d17 with the first of each in the lowest
// byte. The short text takes them with stores only: reading back bytes just
// stored in other sizes would stall.
struct SeventeenDigits {
  char first;
  uint64_t middle;
  uint64_t lower;
};

// Digits beyond the first eight or four are all zeros in most texts, and
// four take half the work of eight.
inline uint64_t LastFourOfEightDigits(std::uint32_t value) {
  constexpr uint64_t kAsciiZeros = 0x30303030;
  return kAsciiZeros | uint64_t{FourDigits(value)} << 32;
}

inline SeventeenDigits DigitsOf(uint64_t value) {
  constexpr uint64_t kTenToThe8 = 100000000;
  constexpr uint64_t kAsciiZeros = 0x3030303030303030;
  if (value < 10000) {
    return {'0', kAsciiZeros, LastFourOfEightDigits(static_cast<std::uint32_t>(value))};
  }
  if (value < kTenToThe8) return {'0', kAsciiZeros, EightDigits(static_cast<std::uint32_t>(value))};
  const uint64_t upper = value / kTenToThe8;  // 9 digits
  const uint64_t lower = EightDigits(static_cast<std::uint32_t>(value - upper * kTenToThe8));
  if (upper < 10000) return {'0', LastFourOfEightDigits(static_cast<std::uint32_t>(upper)), lower};
  return {static_cast<char>('0' + upper / kTenToThe8),
          EightDigits(static_cast<std::uint32_t>(upper % kTenToThe8)), lower};
}

inline void Store(char* out, uint64_t word) { std::memcpy(out, &word, sizeof word); }

// The last `count` (1..17) of the digits, at out; up to 8 characters after
// them may be overwritten.
inline void PutLastDigits(char* out, const SeventeenDigits& digits, int count) {
  if (count <= 8) {
    Store(out, digits.lower >> (8 * (8 - count)));
    return;
  }
  if (count <= 16) {
    Store(out, digits.middle >> (8 * (16 - count)));
  } else {
    *out = digits.first;
    Store(out + 1, digits.middle);
  }
  Store(out + count - 8, digits.lower);
}

// Digit `index` (0..16) of the 17.
inline char DigitAt(const SeventeenDigits& digits, int index) {
  if (index == 0) return digits.first;
  const uint64_t word =
      index < 9 ? digits.middle >> (8 * (index - 1)) : digits.lower >> (8 * (index - 9));
  return static_cast<char>(word & 0xFF);
}

// The 17 digits as characters, for the texts that copy runs of them.
struct DigitText {
  std::array<char, kFigureDigits> chars;
};

DigitText TextOf(const SeventeenDigits& digits) {
  DigitText text;
  text.chars[0] = digits.first;
  std::memcpy(text.chars.data() + 1, &digits.middle, sizeof digits.middle);
  std::memcpy(text.chars.data() + 9, &digits.lower, sizeof digits.lower);
  return text;
}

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

int FixedLength(bool negative, int total, int decimals) {
  return (negative ? 1 : 0) + total + (decimals > 0 ? 1 : 0);
}

// With nothing cut, a figure of exponent E has max(E, 1) + d digits.
int UncutFixedLength(bool negative, int exponent, int decimals) {
  return FixedLength(negative, std::max(exponent, 1) + decimals, decimals);
}

// A value's figure exponent is at least floor(b * log10(2)) + 1 when 2^b is
// at most the value (78913 / 2^18 is log10(2) to within 3e-6); b from the
// biased exponent, so for subnormals this is no bound, nor needs to be.
int LeastExponent(uint64_t bits) {
  const int binary_exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  return ((binary_exponent * 78913) >> 18) + 1;
}

// `count` zeros in blocks of fixed size copied from a constant, the last
// block ending with them: no store passes their end. (Not a string
// instruction, which takes long to start.)
char* PutZeros(char* out, int count) {
  static constexpr auto kZeros = [] {
    std::array<char, 32> zeros{};
    zeros.fill('0');
    return zeros;
  }();
  if (count < 8) {
    for (int i = 0; i < count; ++i) out[i] = '0';
  } else if (count < 16) {
    std::memcpy(out, kZeros.data(), 8);
    std::memcpy(out + count - 8, kZeros.data(), 8);
  } else if (count < 32) {
    std::memcpy(out, kZeros.data(), 16);
    std::memcpy(out + count - 16, kZeros.data(), 16);
  } else {
    for (int i = 0; i < count - 32; i += 32) std::memcpy(out + i, kZeros.data(), 32);
    std::memcpy(out + count - 32, kZeros.data(), 32);
  }
  return out + count;
}

char* PutFixed(char* out, const SeventeenDigits& digits, const FixedLayout& layout, int decimals) {
  const int leading_zeros = layout.total - layout.figure_digits - layout.trailing_zeros;
  const int integer_digits = layout.total - decimals;
  // Large values: the figure's digits, then zeros only. With more than eight
  // of them the digits are stored exactly, nothing after them.
  if (leading_zeros == 0 && integer_digits >= layout.figure_digits && layout.figure_digits > 8) {
    PutLastDigits(out, digits, layout.figure_digits);
    out = PutZeros(out + layout.figure_digits, integer_digits - layout.figure_digits);
    if (decimals == 0) return out;
    *out = '.';
    return PutZeros(out + 1, decimals);
  }
  const DigitText text = TextOf(digits);
  DigitWriter writer(out, layout.total, decimals);
  writer.Zeros(leading_zeros);
  writer.Copy(text.chars.data() + (kFigureDigits - layout.figure_digits), layout.figure_digits);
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
  const uint64_t shown =
      cut.length > digits ? cut.digits / 10 : cut.digits * PowerOfTen(digits - cut.length);
  const SeventeenDigits text = DigitsOf(shown);
  out[0] = negative ? '-' : ' ';
  out[1] = DigitAt(text, kFigureDigits - digits);
  out[2] = '.';
  // Up to 8 characters after d2... are overwritten, inside the storage: with
  // fewer than 17 digits the field is no wider than the text.
  PutLastDigits(out + 3, text, digits - 1);
  out += digits + 2;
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
  const int blanks = width - length;
  if (blanks <= 0) return out;
  std::memset(out, ' ', static_cast<std::size_t>(blanks));
  return out + blanks;
}

// The short and common case: no zeros follow the cut's digits, d is below 17
// and the field narrow enough that the storage has room for the 8 characters
// that the stores may write after it (the text itself has at most 19). Every
// digit of the text is then one of the cut's 17 (leading zeros included): the
// text is all its digits, then the point and the decimals once more, one
// place further on.
constexpr int kWidestShortField = kMaxText - 8;

bool IsShortField(int decimals, int width) {
  return decimals < kFigureDigits && width <= kWidestShortField;
}

bool IsShort(const Figure& cut, int decimals, int width) {
  return cut.exponent + decimals <= cut.length && IsShortField(decimals, width);
}

std::size_t PutShort(bool negative, const Figure& cut, int decimals, int width, char* start) {
  const SeventeenDigits digits = DigitsOf(cut.digits);
  const int total = std::max(cut.length, decimals + 1);  // at least "0" before the point
  const int length = (negative ? 1 : 0) + total + (decimals > 0 ? 1 : 0);
  char* out = PutBlanks(start, length, width);
  *out = '-';
  out += negative ? 1 : 0;
  PutLastDigits(out, digits, total);
  if (decimals > 0) {
    char* const point = out + (total - decimals);
    *point = '.';
    PutLastDigits(point + 1, digits, decimals);
  }
  return static_cast<std::size_t>(std::max(length, width));
}

// The cut at the last decimal taken straight from the exact leading digits,
// for 0 <= kept < 17. The figure rounds them to 17 digits, at most one unit
// up, and drops the zeros that a carry leaves; neither changes the cut unless
// the first dropped digit is a 4. Below 4 a unit more can't make a 5 (and a
// 4 it makes is followed by zeros only); from 5 on the cut goes up either way
// (a unit that carries through every dropped digit goes up in their place).
// A dropped 4 goes down too when a digit other than 9 follows it inside the
// figure: the four-and-nines rule wants at least three digits after the 4,
// so the one next to it lies before the second-to-last and must be a 9; and a
// unit can change that digit only by making it the figure's last. So only a 4
// followed by a 9, or a 4 in the figure's last place (which the figure's
// rounding may make a 5), is left to the figure: false.
[[gnu::always_inline]] inline bool CutLeadingDigits(const detail::LeadingDigits& leading, int kept,
                                                    Figure& cut) {
  const DroppedDigits& dropped = Dropping(leading.count - kept);
  const uint64_t quotient = DropDigits(leading.digits, dropped);
  const uint64_t rest = leading.digits - quotient * dropped.unit;
  const uint64_t undecided_from = kept == kFigureDigits - 1 ? dropped.four : dropped.four_nine;
  if (rest >= undecided_from && rest < dropped.half) return false;
  const uint64_t digits = quotient + (rest >= dropped.half ? 1 : 0);
  const int carried_out = digits == PowerOfTen(kept) ? 1 : 0;
  cut = {digits, kept + carried_out, leading.exponent + carried_out};
  return true;
}

std::size_t PutNonFinite(bool nan, bool negative, int width, std::span<char, kMaxRealText> text) {
  const std::string_view word = nan ? "Nan" : negative ? "-Inf" : "+Inf";
  char* out = PutBlanks(text.data(), static_cast<int>(word.size()), width);
  std::memcpy(out, word.data(), word.size());
  return static_cast<std::size_t>(out + word.size() - text.data());
}

// Everything but the short case: zero, a dropped 4 before a 9, long fixed
// texts, the exponent form. Out of line, so that the short case's code stays
// small.
[[gnu::noinline]] std::size_t PutOtherCases(double value, uint64_t bits, int decimals, int width,
                                            std::span<char, kMaxRealText> text) {
  const bool negative = (bits >> 63) != 0;
  const bool zero = (bits << 1) == 0;
  char* const start = text.data();
  // Significant digits so that the text fills the field: width - 7, 2..17.
  const int digits = std::clamp(width - 7, 2, kFigureDigits);
  // Past the longest fixed text the exponent form's cut comes straight from
  // the leading digits too, when it keeps fewer than 17. The figure's exponent
  // is the leading digits' or one more, so a fixed text too long with theirs
  // is too long with the figure's; the binary exponent tells in advance.
  if (!zero && digits < kFigureDigits &&
      UncutFixedLength(negative, LeastExponent(bits), decimals) > kMaxText) {
    const detail::LeadingDigits leading = detail::LeadingDigitsOf(value);
    Figure cut;
    if (UncutFixedLength(negative, leading.exponent, decimals) > kMaxText &&
        CutLeadingDigits(leading, digits, cut)) {
      char* const out = PutBlanks(start, ExponentFormLength(digits), width);
      return static_cast<std::size_t>(PutExponentForm(out, negative, cut, digits) - start);
    }
  }

  const Figure figure = zero ? Figure{0, 0, 1} : detail::FigureOf(value);
  // Cut at the last decimal. The fixed text passes 255 characters only from
  // an exponent of 38 up (a sign, the point and 216 decimals leave 38 places),
  // where this cut keeps all 17 digits: the exponent form below still starts
  // from the whole figure.
  const Figure cut = CutAfter(figure, figure.exponent + decimals);
  if (IsShort(cut, decimals, width)) return PutShort(negative, cut, decimals, width, start);
  const FixedLayout layout = LayOut(cut, decimals);
  const int fixed_length = FixedLength(negative, layout.total, decimals);
  if (fixed_length > kMaxText) {
    char* const out = PutBlanks(start, ExponentFormLength(digits), width);
    const char* const end = PutExponentForm(out, negative, CutAfter(figure, digits), digits);
    return static_cast<std::size_t>(end - start);
  }

  char* out = PutBlanks(start, fixed_length, width);
  *out = '-';
  out += negative ? 1 : 0;
  return static_cast<std::size_t>(PutFixed(out, DigitsOf(cut.digits), layout, decimals) - start);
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
  char* const start = text.data();
  // The short case keeps fewer than 17 digits before the point: never from
  // 2^54 (above 10^16) up.
  const bool below_two_to_54 = ((bits >> 52) & 0x7FF) < 1023 + 54;
  if (!zero && below_two_to_54 && IsShortField(decimals, width)) {
    const detail::LeadingDigits leading = detail::LeadingDigitsOf(value);
    const int kept = leading.exponent + decimals;
    Figure cut;
    if (static_cast<unsigned>(kept) < static_cast<unsigned>(kFigureDigits) &&
        CutLeadingDigits(leading, kept, cut)) {
      return PutShort(negative, cut, decimals, width, start);
    }
  }

  return PutOtherCases(value, bits, decimals, width, text);
}

}  // namespace report
