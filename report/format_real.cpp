#include "report/format_real.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calc/wide_multiply.h"
#include "report/format_real_figure.h"

// How the text is made: one pipeline of four stages.
//
// 1. The figure (format_real_figure.cpp): the value's 17 significant digits,
//    rounded from its exact expansion; or, cheaper, its first 18 or 19 exact
//    digits, truncated (the leading digits).
// 2. The cut: the digits the text keeps, half up at the last decimal (or
//    after w - 7 digits in the exponent form), with one division by a power
//    of ten done as a multiplication. It comes straight from the leading
//    digits unless the first dropped digit is a 4, the only case where the
//    figure's own rounding matters: then that cut declines and the figure is
//    cut, its dropped digits compared with one bound that holds both the
//    half-up rule and the four-and-nines rule.
// 3. The layout: blanks, the sign, one run of digits (the cut's, with zeros
//    before or after them) with the point before its last d, and the exponent
//    form's power; the length worked out once, from it.
// 4. The writer: the run's digits formed four or eight at a time in registers
//    and stored straight into the caller's storage.

namespace report {
namespace {

using detail::Figure;
using detail::kFigureDigits;
using std::uint64_t;

constexpr int kMaxDecimals = 216;
constexpr int kMaxText = static_cast<int>(kMaxRealText);

// A binary64: the sign bit, 11 exponent bits biased by 1023, 52 fraction bits.
constexpr int kFractionBits = 52;
constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;
constexpr uint64_t kExponentField = 0x7FF;  // all ones: infinity or NaN
constexpr int kExponentBias = 1023;

// ---------------------------------------------------------------------------
// What is asked, and where the cut falls.

struct Request {
  bool negative;
  int decimals;  // d, clamped
  int width;     // w, clamped
};

// A "-", `digits` digits and the point unless d is 0.
[[gnu::always_inline]] inline int FixedLength(bool negative, int digits, int decimals) {
  return (negative ? 1 : 0) + digits + (decimals > 0 ? 1 : 0);
}

// The most digits before the point that a fixed text has room for.
[[gnu::always_inline]] inline int IntegerRoom(const Request& request) {
  return kMaxText - FixedLength(request.negative, request.decimals, request.decimals);
}

// The exponent form's digits: w - 7, 2..17.
[[gnu::always_inline]] inline int Significant(const Request& request) {
  return std::clamp(request.width - 7, 2, kFigureDigits);
}

// A sign or blank, `digits` digits with a point after the first, "E", a sign
// and three digits. Three always suffice: the exponent of a binary64's figure
// lies between -323 and 310.
int ExponentFormLength(int digits) { return digits + 7; }

struct Place {
  bool exponent_form;
  int kept;  // significant digits kept
};

// The cut of a figure with `exponent`: at the last decimal, unless that
// fixed text would pass 255 characters; then after `significant` digits, in
// the exponent form. The fixed text is longest with nothing cut, max(E, 1)
// digits before the point; a cut that drops digits (E below 17) leaves at
// most 17 there, a carry included, far inside.
[[gnu::always_inline]] inline bool IsExponentForm(const Request& request, int exponent) {
  return exponent > IntegerRoom(request);
}

[[gnu::always_inline]] inline Place PlaceOf(const Request& request, int exponent) {
  if (IsExponentForm(request, exponent)) return {true, Significant(request)};
  return {false, exponent + request.decimals};
}

// A value's figure exponent is at least floor(b * log10(2)) + 1 when 2^b is
// at most the value, and its leading digits' exponent at most one more
// (78913 / 2^18 is log10(2) to within 3e-6); b from the biased exponent, so
// for subnormals this is no bound, nor needs to be.
[[gnu::always_inline]] inline int LeastExponent(uint64_t bits) {
  const int binary_exponent =
      static_cast<int>((bits >> kFractionBits) & kExponentField) - kExponentBias;
  return ((binary_exponent * 78913) >> 18) + 1;
}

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

// floor(value / 10^n) = floor(floor(value / 2) / (10^n / 2)), and the
// reciprocal makes the second one exact: it exceeds 2^(64 + shift) / (10^n / 2)
// by at most 1, so for a dividend below 2^63 the product exceeds the quotient
// by less than 2^63 / 2^(64 + shift), below 1 / (10^n / 2), too little to pass
// an integer.
inline uint64_t DropDigits(uint64_t value, const DroppedDigits& dropped) {
  return calc::MultiplyHigh(value >> 1, dropped.reciprocal) >> dropped.shift;
}

// The digits the text shows, as a figure (a carry out of the first digit
// leaves 10^kept, one digit more with the exponent one higher: the same value
// as the figure "1" there), the zeros after them up to the last decimal, and
// the form that shows them. The zeros are the cut's to tell, not the
// layout's to work out from the figure: that would wait for the carry, which
// changes length and exponent alike.
struct Cut {
  Figure kept;
  int zeros;  // fixed form: where the figure ends before the last decimal
  bool exponent_form;
};

// Keeps the first `kept` digits of the figure, 0 <= kept < length, half up on
// what is dropped (the four-and-nines rule included).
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
inline Figure CutAfter(const Figure& figure, int kept) {
  if (kept >= figure.length) return figure;
  if (kept < 0) return {0, 0, figure.exponent};
  return CutInside(figure, kept);
}

// The cut straight from the exact leading digits, when it keeps 0 to 16 of
// them. The figure rounds them to 17 digits, at most one unit up, and drops
// the zeros that a carry leaves; neither changes the cut unless the first
// dropped digit is a 4. Below 4 a unit more can't make a 5 (and a 4 it makes
// is followed by zeros only); from 5 on the cut goes up either way (a unit
// that carries through every dropped digit goes up in their place). A dropped
// 4 goes down too when a digit other than 9 follows it inside the figure: the
// four-and-nines rule wants at least three digits after the 4, so the one
// next to it lies before the second-to-last and must be a 9; and a unit can
// change that digit only by making it the figure's last. So only a 4 followed
// by a 9, or a 4 in the figure's last place (which the figure's rounding may
// make a 5), is left to the figure: the cut declines (false).
[[gnu::always_inline]] inline bool CutLeadingDigits(const detail::LeadingDigits& leading,
                                                    const Request& request, Cut& cut) {
  // The figure's exponent is the leading digits' or, after a carry out of its
  // first digit, one more: the form must be the same with either. A fixed cut
  // inside the digits has E below 17, far from the exponent form's 38 or more.
  int kept = leading.exponent + request.decimals;
  bool exponent_form = false;
  if (static_cast<unsigned>(kept) >= static_cast<unsigned>(kFigureDigits)) {
    if (!IsExponentForm(request, leading.exponent)) return false;
    kept = Significant(request);
    exponent_form = true;
    if (kept == kFigureDigits) return false;
  }
  const DroppedDigits& dropped = Dropping(leading.count - kept);
  const uint64_t quotient = DropDigits(leading.digits, dropped);
  const uint64_t rest = leading.digits - quotient * dropped.unit;
  const uint64_t undecided_from = kept == kFigureDigits - 1 ? dropped.four : dropped.four_nine;
  if (rest >= undecided_from && rest < dropped.half) return false;
  const uint64_t digits = quotient + (rest >= dropped.half ? 1 : 0);
  const int carried_out = digits == PowerOfTen(kept) ? 1 : 0;
  cut = {{digits, kept + carried_out, leading.exponent + carried_out}, 0, exponent_form};
  return true;
}

// Whether the leading digits are worth finding: when there are any (zero has
// none) and the cut may keep fewer than 17 of them. Below 2^54 (E at most 17)
// the text is a fixed one, whose cut keeps fewer than 17 digits unless d is
// large; from there up only the exponent form's cut can, with E the least
// exponent or more.
[[gnu::always_inline]] inline bool MayCutLeadingDigits(uint64_t bits, const Request& request) {
  constexpr uint64_t kBiasedTwoToThe54 = kExponentBias + 54;
  if ((bits << 1) == 0) [[unlikely]] {
    return false;
  }
  if (((bits >> kFractionBits) & kExponentField) < kBiasedTwoToThe54) return true;
  return Significant(request) < kFigureDigits && IsExponentForm(request, LeastExponent(bits));
}

// The cut of a finite value whose leading digits can't make it: the figure's,
// which always succeeds.
[[gnu::always_inline]] inline Cut FiguresCut(double value, uint64_t bits, const Request& request) {
  // Zero's figure is empty, and its fixed text short.
  if ((bits << 1) == 0) [[unlikely]] {
    return {{0, 0, 1}, request.decimals + 1, false};
  }
  const Figure figure = detail::FigureOf(value);
  const Place place = PlaceOf(request, figure.exponent);
  const int zeros = place.exponent_form ? 0 : std::max(place.kept - figure.length, 0);
  return {CutAfter(figure, place.kept), zeros, place.exponent_form};
}

// ---------------------------------------------------------------------------
// The layout.

// A run of decimal digits, read from its end: `trailing_zeros` zeros, the 17
// digits of `digits` (below 10^17, leading zeros included), then zeros again;
// `length` characters in all.
struct DigitRun {
  uint64_t digits;
  int length;
  int trailing_zeros;
};

// Blanks, a "-" or not, the run with the point before its last `decimals`
// characters (none for 0), and in the exponent form "E" with the power's sign
// and three digits.
struct Layout {
  int blanks;
  bool minus;
  DigitRun run;
  int decimals;
  bool exponent_form;
  int power;
};

[[gnu::always_inline]] inline int BlanksBefore(int length, int width) {
  return std::max(width - length, 0);
}

// The cut's digits, then the zeros up to the last decimal, all after as many
// zeros as make at least d + 1 digits.
[[gnu::always_inline]] inline Layout LayOutFixed(const Cut& cut, const Request& request) {
  const int digits = std::max(cut.kept.length + cut.zeros, request.decimals + 1);
  const int length = FixedLength(request.negative, digits, request.decimals);
  return {BlanksBefore(length, request.width),
          request.negative,
          {cut.kept.digits, digits, cut.zeros},
          request.decimals,
          false,
          0};
}

// d1, the point and the next digits up to `significant` in all, then the
// power exponent - 1; a positive value's sign is a blank.
[[gnu::always_inline]] inline Layout LayOutExponentForm(const Figure& cut, const Request& request) {
  const int digits = Significant(request);
  // The cut leaves `digits` digits, one more after a carry out of d1, or
  // fewer for a shorter figure: bring them to `digits`.
  const uint64_t shown =
      cut.length > digits ? cut.digits / 10 : cut.digits * PowerOfTen(digits - cut.length);
  const int blanks =
      BlanksBefore(ExponentFormLength(digits), request.width) + (request.negative ? 0 : 1);
  return {blanks, request.negative, {shown, digits, 0}, digits - 1, true, cut.exponent - 1};
}

[[gnu::always_inline]] inline Layout LayOut(const Cut& cut, const Request& request) {
  return cut.exponent_form ? LayOutExponentForm(cut.kept, request) : LayOutFixed(cut, request);
}

// ---------------------------------------------------------------------------
// The writer.

constexpr uint64_t kAsciiZeros = 0x3030303030303030;  // "00000000"

// Lane-wise division by multiplication: (v * 103) >> 10 is v / 10 for every
// v below 100.
constexpr bool LaneQuotientsAreExact() {
  for (std::uint32_t v = 0; v < 100; ++v) {
    if ((v * 103) >> 10 != v / 10) return false;
  }
  return true;
}
static_assert(LaneQuotientsAreExact());

// Eight ASCII digits of a value below 10^8, the first in the lowest byte. The
// four 2-digit pairs come from three quotients of the value itself, which do
// not wait for one another; then both digits of every pair at once.
inline uint64_t EightDigits(std::uint32_t value) {
  const std::uint32_t millions = value / 1000000;
  const std::uint32_t ten_thousands = value / 10000;
  const std::uint32_t hundreds = value / 100;
  const uint64_t pairs = millions | uint64_t{ten_thousands - 100 * millions} << 16 |
                         uint64_t{hundreds - 100 * ten_thousands} << 32 |
                         uint64_t{value - 100 * hundreds} << 48;
  const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000F;
  return (tens | (pairs - tens * 10) << 8) + kAsciiZeros;
}

// Eight ASCII digits of a value below 10^4, four zeros first: digits beyond
// the first eight or four are all zeros in most texts, and four take half the
// work of eight.
inline uint64_t FourOfEightDigits(std::uint32_t value) {
  const std::uint32_t hundreds = value / 100;
  const std::uint32_t pairs = hundreds | (value - 100 * hundreds) << 16;
  const std::uint32_t tens = (pairs * 103 >> 10) & 0x000F000F;
  const std::uint32_t four =
      (tens | (pairs - tens * 10) << 8) + static_cast<std::uint32_t>(kAsciiZeros);
  return (kAsciiZeros & 0xFFFFFFFF) | uint64_t{four} << 32;
}

// The 17 digits of a value below 10^17, leading zeros included, held as
// words: d1, then d2..d9 and d10..d17 with the first of each in the lowest
// byte. The writer takes them with stores only: reading back bytes just
// stored in other sizes would stall.
struct SeventeenDigits {
  char first;
  uint64_t middle;
  uint64_t lower;
};

[[gnu::always_inline]] inline SeventeenDigits DigitsOf(uint64_t value) {
  constexpr uint64_t kTenToThe8 = 100000000;
  if (value < 10000) {
    return {'0', kAsciiZeros, FourOfEightDigits(static_cast<std::uint32_t>(value))};
  }
  if (value < kTenToThe8) return {'0', kAsciiZeros, EightDigits(static_cast<std::uint32_t>(value))};
  const uint64_t upper = value / kTenToThe8;  // 9 digits
  const uint64_t lower = EightDigits(static_cast<std::uint32_t>(value - upper * kTenToThe8));
  if (upper < 10000) return {'0', FourOfEightDigits(static_cast<std::uint32_t>(upper)), lower};
  return {static_cast<char>('0' + upper / kTenToThe8),
          EightDigits(static_cast<std::uint32_t>(upper % kTenToThe8)), lower};
}

// The digit words hold their first character in the lowest byte: in memory
// order as they are on a little-endian processor, swapped on a big-endian one.
inline void Store(char* out, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(out, &word, sizeof word);
}

// The one writer, into the caller's storage: digits in whole words, which
// may store past the text's end but never past the storage.
class TextWriter {
 public:
  explicit TextWriter(std::span<char, kMaxRealText> text)
      : start_(text.data()), limit_(text.data() + text.size()), out_(text.data()) {}

  void Blanks(int count) {
    if (count <= 0) return;
    std::memset(out_, ' ', static_cast<std::size_t>(count));
    out_ += count;
  }

  void Minus(bool minus) {
    *out_ = '-';
    out_ += minus ? 1 : 0;
  }

  void Word(std::string_view word) {
    std::memcpy(out_, word.data(), word.size());
    out_ += word.size();
  }

  // The run with the point before its last `decimals` characters: all of it,
  // then the decimals once more, one place further on, after the point.
  [[gnu::always_inline]] void Run(const DigitRun& run, int decimals) {
    const SeventeenDigits digits = DigitsOf(run.digits);
    char* const point = out_ + (run.length - decimals);
    // Mostly the run is digits only, with room in the storage for a whole
    // word after it.
    constexpr int kPlainRoom = kFigureDigits + 1 + 8;
    const bool plain =
        run.trailing_zeros == 0 && run.length <= kFigureDigits && limit_ - out_ >= kPlainRoom;
    out_ = PutRunEnd(out_, digits, run, run.length, plain);
    if (decimals > 0) {
      *point = '.';
      out_ = PutRunEnd(point + 1, digits, run, decimals, plain);
    }
  }

  // "E", the sign and three digits.
  void Power(int power) {
    *out_++ = 'E';
    *out_++ = power < 0 ? '-' : '+';
    const int magnitude = power < 0 ? -power : power;
    *out_++ = static_cast<char>('0' + magnitude / 100);
    *out_++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out_++ = static_cast<char>('0' + magnitude % 10);
  }

  std::size_t length() const { return static_cast<std::size_t>(out_ - start_); }

 private:
  // The last `count` characters of the run at out, and their end: zeros in
  // front of the digits, up to 17 digits, the zeros after them.
  [[gnu::always_inline]] char* PutRunEnd(char* out, const SeventeenDigits& digits,
                                         const DigitRun& run, int count, bool plain) const {
    if (plain) [[likely]] {
      PutLastDigits(out, digits, count, true);
      return out + count;
    }
    const int trailing = std::min(count, run.trailing_zeros);
    const int from_digits = std::min(count - trailing, kFigureDigits);
    out = PutZeros(out, count - trailing - from_digits);
    if (from_digits > 0) PutLastDigits(out, digits, from_digits, limit_ - out >= 8);
    return PutZeros(out + from_digits, trailing);
  }

  // The last `count` (1..17) of the digits at out. With eight or fewer, a
  // whole word is stored if it fits in the storage.
  [[gnu::always_inline]] static void PutLastDigits(char* out, const SeventeenDigits& digits,
                                                   int count, bool word_fits) {
    if (count <= 8) {
      uint64_t word = digits.lower >> (8 * (8 - count));
      if (word_fits) {
        Store(out, word);
      } else {
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        std::memcpy(out, &word, static_cast<std::size_t>(count));
      }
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

  // `count` zeros, the few of the common texts byte by byte.
  [[gnu::always_inline]] static char* PutZeros(char* out, int count) {
    if (count >= 8) return PutZeroBlocks(out, count);
    for (int i = 0; i < count; ++i) out[i] = '0';
    return out + count;
  }

  // Eight or more zeros in blocks of fixed size, the last block ending with
  // them: no store passes their end. (Not a string instruction, which takes
  // long to start.)
  [[gnu::noinline]] static char* PutZeroBlocks(char* out, int count) {
    static constexpr auto kZeros = [] {
      std::array<char, 32> zeros{};
      zeros.fill('0');
      return zeros;
    }();
    if (count < 16) {
      Store(out, kAsciiZeros);
      Store(out + count - 8, kAsciiZeros);
    } else if (count < 32) {
      std::memcpy(out, kZeros.data(), 16);
      std::memcpy(out + count - 16, kZeros.data(), 16);
    } else {
      for (int i = 0; i < count - 32; i += 32) std::memcpy(out + i, kZeros.data(), 32);
      std::memcpy(out + count - 32, kZeros.data(), 32);
    }
    return out + count;
  }

  char* const start_;
  const char* const limit_;
  char* out_;
};

[[gnu::always_inline]] inline std::size_t Write(const Layout& layout,
                                                std::span<char, kMaxRealText> text) {
  TextWriter writer(text);
  writer.Blanks(layout.blanks);
  writer.Minus(layout.minus);
  writer.Run(layout.run, layout.decimals);
  if (layout.exponent_form) writer.Power(layout.power);
  return writer.length();
}

// The text of a figure's cut, out of line: the function of the common text,
// from the leading digits, then keeps the cut's fields and the writer's in
// registers instead of spilling them where the two cuts' paths meet.
[[gnu::noinline]] std::size_t WriteFiguresCut(double value, uint64_t bits, Request request,
                                              std::span<char, kMaxRealText> text) {
  return Write(LayOut(FiguresCut(value, bits, request), request), text);
}

[[gnu::noinline]] std::size_t WriteNonFinite(uint64_t bits, const Request& request,
                                             std::span<char, kMaxRealText> text) {
  const bool nan = (bits & kFractionMask) != 0;
  const std::string_view word = nan ? "Nan" : request.negative ? "-Inf" : "+Inf";
  TextWriter writer(text);
  writer.Blanks(BlanksBefore(static_cast<int>(word.size()), request.width));
  writer.Word(word);
  return writer.length();
}

}  // namespace

std::size_t FormatReal(double value, int d, int w, std::span<char, kMaxRealText> text) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const Request request{(bits >> 63) != 0, std::clamp(d, 0, kMaxDecimals),
                        std::clamp(w, 0, kMaxText)};
  if (((bits >> kFractionBits) & kExponentField) == kExponentField) [[unlikely]] {
    return WriteNonFinite(bits, request, text);
  }
  Cut cut;
  if (MayCutLeadingDigits(bits, request) &&
      CutLeadingDigits(detail::LeadingDigitsOf(value), request, cut)) [[likely]] {
    return Write(LayOut(cut, request), text);
  }
  return WriteFiguresCut(value, bits, request, text);
}

}  // namespace report
