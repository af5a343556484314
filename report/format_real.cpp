#include "report/format_real.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "numeric/binary64.h"
#include "numeric/unsigned_integer.h"
#include "numeric/wide_multiply.h"
#include "report/format_real_figure.h"
#include "report/format_real_layout.h"

// How the text is made: one pipeline of four stages that each value passes
// once. The first two are here, the digits and their cut:
//
// 1. The figure: the value's 17 significant digits, rounded from its exact
//    expansion; or, cheaper, its first 18 or 19 exact digits, truncated (the
//    leading digits).
// 2. The cut: the digits the text keeps and where they stand.
//
// and the last two in format_real_layout.h, the layout and the writer:
//
// 3. The layout: blanks, the sign, one run of digits (the cut's, with zeros
//    before or after them) with the point before its last d, and the exponent
//    form's power.
// 4. The writer: the run's digits formed four or eight at a time in registers
//    and stored straight into the caller's storage.
//
// The common text, cut from the leading digits, is one function with the
// layout and the writer inline; the figure's cut and the non-finite words
// are out of line.
//
// How the cut is found: straight from the value's first 18 or 19 exact
// digits, truncated (the leading digits), with one division by a power of ten
// done as a multiplication, half up at the last decimal (or after w - 7
// digits in the exponent form). That is the cut unless the first dropped
// digit is a 4, the only case where the figure's own rounding matters: then
// that cut declines and the figure is cut instead, its dropped digits
// compared with one bound that holds both the half-up rule and the
// four-and-nines rule. Both cuts round in one step (RoundToKept).
//
// How the figure is found. A finite non-zero binary64 is m * 2^e with m below
// 2^53. Choose k so that x = m * 2^e / 10^k lies in [10^17, 10^19): then the
// 18 leading digits of the value are those of floor(x) (or of floor(x) / 10
// when floor(x) has 19 digits), and the sticky rest is "x is not an integer".
//
// x is formed as m * g / 2^s, where g is 10^-k truncated to 128 significant
// bits (a compile-time table). That product is never above the exact one and
// below it by less than m / 2^s < 2^-63 (see Scale). So floor(x) is known
// at once unless the fraction of the product lies within 2^-63 of 1; an exact
// integer test on m's factors of 2 and 5 settles "x is an integer", and only
// a product just below an integer that x is not needs the exact big-number
// comparison. (The closest binary64 values to a scaled integer that a
// continued-fraction search turns up, some 10^-20 away, do not reach it; it
// is there so that exactness does not rest on that search.)

namespace report::detail {
namespace {

using std::uint64_t;

// ---------------------------------------------------------------------------
// The powers of ten.

using numeric::FloorLog10OfPowerOfTwo;

// The scale k of a value in [2^binary_log, 2^(binary_log + 1)): m 2^e / 10^k
// then lies in [10^17, 10^19).
constexpr int ScaleOf(int binary_log) { return FloorLog10OfPowerOfTwo(binary_log) - 17; }

constexpr int kSmallestScale = ScaleOf(numeric::kBinary64SmallestBinaryLog);
constexpr int kLargestScale = ScaleOf(numeric::kBinary64LargestBinaryLog);

// 10^-k truncated to 128 significant bits, with the exponent that scales them.
struct ExactPowerOfTen {
  uint64_t high;
  uint64_t low;
  int exponent;
};

// 5^k has at most this many bits (2.321929 is above log2(5)).
constexpr int MaxBitsOfPowerOfFive(int k) { return static_cast<int>(k * 2321929LL / 1000000) + 1; }

// For k > 0 the table divides 2^kReciprocalShift by 5^k, which leaves the
// quotient its 128 bits and more.
constexpr int kReciprocalShift = MaxBitsOfPowerOfFive(kLargestScale) + 128;
// The table's integers: 5^-kSmallestScale and 2^kReciprocalShift.
using TableInteger = numeric::UnsignedInteger<numeric::WordsFor(
    std::max(MaxBitsOfPowerOfFive(-kSmallestScale), kReciprocalShift + 1))>;

template <std::size_t kWords>
constexpr ExactPowerOfTen PowerOfTenFrom(const numeric::UnsignedInteger<kWords>& number,
                                         int exponent) {
  const numeric::UnsignedInteger<2> top = numeric::TopWords(number);
  return {top.words[1], top.words[0], exponent + numeric::BitLength(number) - 128};
}

constexpr auto kExactPowersOfTen = [] {
  std::array<ExactPowerOfTen, kLargestScale - kSmallestScale + 1> table{};
  const auto at = [&](int k) -> ExactPowerOfTen& {
    return table[static_cast<std::size_t>(k - kSmallestScale)];
  };
  // k <= 0: 10^-k = 5^-k * 2^-k, with 5^-k exact.
  auto power_of_five = TableInteger::FromWord(1);
  for (int k = 0; k >= kSmallestScale; --k) {
    at(k) = PowerOfTenFrom(power_of_five, -k);
    numeric::ExpectFits(numeric::MultiplyByWord(power_of_five, 5) == 0);
  }
  // k > 0: 10^-k = 2^-k / 5^k, with floor(2^S / 5^k) found by exact
  // divisions by 5 (the floor of a floor is the floor of the quotient); it
  // keeps at least 128 bits, so its top 128 are those of 2^S / 5^k.
  auto reciprocal = numeric::ShiftLeft(TableInteger::FromWord(1), kReciprocalShift);
  for (int k = 1; k <= kLargestScale; ++k) {
    (void)numeric::DivideBySmall(reciprocal, 5);
    numeric::ExpectFits(numeric::BitLength(reciprocal) >= 128);
    at(k) = PowerOfTenFrom(reciprocal, -k - kReciprocalShift);
  }
  return table;
}();

// The exponent of 10^-k's 128 bits: they lie in [2^127, 2^128), so it is
// floor(-k log2(10)) - 127 (1741647 / 2^19 is log2(10) to within 1e-7). Worked
// out rather than stored, which keeps a third of the table out of the program.
constexpr int PowerOfTenExponent(int k) { return ((-k * 1741647) >> 19) - 127; }

constexpr bool ExponentsFollowTheRule() {
  for (int k = kSmallestScale; k <= kLargestScale; ++k) {
    if (kExactPowersOfTen[static_cast<std::size_t>(k - kSmallestScale)].exponent !=
        PowerOfTenExponent(k)) {
      return false;
    }
  }
  return true;
}
static_assert(ExponentsFollowTheRule());

// 10^-k as (high:low) * 2^PowerOfTenExponent(k).
struct PowerOfTen {
  uint64_t high;
  uint64_t low;
};

constexpr auto kPowersOfTen = [] {
  std::array<PowerOfTen, kExactPowersOfTen.size()> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {kExactPowersOfTen[i].high, kExactPowersOfTen[i].low};
  }
  return table;
}();

// Divisibility by 5^j without a division: 5^j is odd, so multiplying by its
// inverse modulo 2^64 maps its multiples, and only them, onto 0 up to
// (2^64 - 1) / 5^j.
struct PowerOfFive {
  uint64_t inverse;  // (5^j)^-1 modulo 2^64
  uint64_t largest;  // (2^64 - 1) / 5^j
};

constexpr auto kPowersOfFive = [] {
  // 5 * 5 = 1 modulo 8; each step of x * (2 - 5x) doubles the bits that hold.
  uint64_t inverse_of_five = 5;
  for (int i = 0; i < 5; ++i) inverse_of_five *= 2 - 5 * inverse_of_five;
  std::array<PowerOfFive, 23> table{};  // 5^22 is the largest that can divide a significand
  uint64_t power = 1;
  uint64_t inverse = 1;
  for (PowerOfFive& entry : table) {
    entry = {inverse, ~uint64_t{0} / power};
    power *= 5;
    inverse *= inverse_of_five;
  }
  return table;
}();

constexpr bool InversesOfFiveHold() {
  uint64_t power = 1;
  for (const PowerOfFive& entry : kPowersOfFive) {
    if (entry.inverse * power != 1) return false;
    power *= 5;
  }
  return true;
}
static_assert(InversesOfFiveHold());

// ---------------------------------------------------------------------------
// x = m * 2^e / 10^k.

// x is an integer when m supplies the factors of 2 and 5 that 2^e / 10^k lacks.
bool IsInteger(uint64_t m, int e, int k) {
  const int twos = e - k;
  const int fives = -k;
  if (fives < 0) {
    if (-fives >= static_cast<int>(kPowersOfFive.size())) return false;
    const PowerOfFive& power = kPowersOfFive[static_cast<std::size_t>(-fives)];
    if (m * power.inverse > power.largest) return false;
  }
  return twos >= 0 || std::countr_zero(m) >= -twos;
}

struct Scaled {
  uint64_t floor;  // floor(x)
  bool inexact;    // x is not an integer
};

// x truncated: x - integer lies in [fraction, fraction + 3) / 2^64.
struct Truncated {
  uint64_t integer;
  uint64_t fraction;
};

inline Truncated ScaledProduct(uint64_t m, int e, int k) {
  const PowerOfTen& power = kPowersOfTen[static_cast<std::size_t>(k - kSmallestScale)];
  // m * g as three words, with x = m * g / 2^s. x is below 2^64 and g at
  // least 2^127, so s is at least bit_width(m) + 63 (which bounds the error
  // by m / 2^s < 2^-63) and at most 124 (m * g has at most 181 bits, x at
  // least 56).
  const numeric::WordProduct low = numeric::MultiplyWords(m, power.low);
  const numeric::WordProduct high = numeric::MultiplyWords(m, power.high);
  const uint64_t word0 = low.low;
  const uint64_t word1 = low.high + high.low;
  const uint64_t word2 = high.high + (word1 < low.high ? 1 : 0);
  // The point lies `offset` bits into word1 (0 <= offset <= 60). Shifting
  // the upper word by 1 and then 63 - offset keeps both shifts below 64.
  const auto offset = static_cast<unsigned>(-(e + PowerOfTenExponent(k)) - 64);  // s - 64
  return {word1 >> offset | (word2 << 1) << (63 - offset), word0 >> offset | (word1 << 1)
                                                                                 << (63 - offset)};
}

// floor(x) exactly, and whether x is an integer. The product settles both
// unless its fraction lies within 2^-63 below 1: there x is integer + 1, or
// just below or above it.
inline Scaled Scale(uint64_t m, int e, int k) {
  const Truncated x = ScaledProduct(m, e, k);
  if (x.fraction == 0) return {x.integer, !IsInteger(m, e, k)};
  if (x.fraction < ~uint64_t{0} - 1) return {x.integer, true};
  if (IsInteger(m, e, k)) return {x.integer + 1, false};
  return {CompareScaled(m, e, k, x.integer + 1) < 0 ? x.integer : x.integer + 1, true};
}

// m, e and the scale k of a finite non-zero value: value = m * 2^e, and
// m * 2^e / 10^k lies in [10^17, 10^19).
struct Decoded {
  uint64_t m;
  int e;
  int k;
};

inline Decoded Decode(double value) {
  const auto [m, e] = numeric::Binary64MagnitudeOf(std::bit_cast<uint64_t>(value));
  const int binary_log = static_cast<int>(std::bit_width(m)) - 1 + e;  // 2^binary_log <= value
  return {m, e, ScaleOf(binary_log)};
}

constexpr uint64_t kTenToThe18 = 1000000000000000000;

// A unit added to d17 leaves zeros only where it carried: they are dropped,
// and a carry out of d1 (all 17 digits 9) gives "1" one place higher.
void DropCarriedZeros(Figure& figure) {
  constexpr uint64_t kTenToThe17 = 100000000000000000;
  if (figure.digits == kTenToThe17) {
    figure = {1, 1, figure.exponent + 1};
    return;
  }
  while (figure.digits % 10 == 0) {
    figure.digits /= 10;
    --figure.length;
  }
}

// The first 18 or 19 digits of a finite, non-zero magnitude, exact and
// truncated: floor(magnitude / 10^(exponent - count)), with `count` digits.
// `exponent` is that of the figure unless the figure's rounding carries out
// of its first digit.
struct LeadingDigits {
  uint64_t digits;
  int count;
  int exponent;
};

inline LeadingDigits LeadingDigitsOf(double value) {
  const Decoded decoded = Decode(value);
  // Only the floor: whether x is an integer is not asked, and its test drops
  // out with the unused result.
  const uint64_t digits = Scale(decoded.m, decoded.e, decoded.k).floor;
  const bool nineteen = digits >= kTenToThe18;
  return {digits, 18 + (nineteen ? 1 : 0), decoded.k + 18 + (nineteen ? 1 : 0)};
}

}  // namespace

Figure FigureOf(double value) {
  const Decoded decoded = Decode(value);
  const Scaled scaled = Scale(decoded.m, decoded.e, decoded.k);

  // Plain selects rather than branches below: whether a value has 18 or 19
  // digits, and whether it rounds up, is as good as random. d18 (and d19)
  // are the remainder of a division by 10 (or 100); a remainder above 5 (or
  // 50) goes up, as does one of exactly 5 (or 50) with more after it or an
  // odd d17, and with 19 digits "more after it" shows in the remainder too.
  const bool nineteen = scaled.floor >= kTenToThe18;
  const uint64_t seventeen = nineteen ? scaled.floor / 100 : scaled.floor / 10;
  const uint64_t half = nineteen ? 50 : 5;
  const uint64_t dropped = scaled.floor - seventeen * (2 * half);
  const bool up = (dropped > half) | ((dropped == half) & (scaled.inexact | (seventeen % 2 != 0)));
  const uint64_t rounded = seventeen + (up ? 1 : 0);

  Figure figure{rounded, kFigureDigits, decoded.k + 18 + (nineteen ? 1 : 0)};
  // Rare (a unit that met a 9): one branch on both, not one on the rounding.
  if (up & (rounded % 10 == 0)) DropCarriedZeros(figure);
  return figure;
}

namespace {

// The most bits either side of CompareScaled can have, over every finite
// binary64 value m * 2^e and its scale k: m below 2^53 and n below 2^64, each
// with the powers of 2 and 5 that fall on its side.
constexpr int CompareScaledBits() {
  int most = 0;
  const auto take = [&](int binary_log, int e) {
    const int k = ScaleOf(binary_log);
    const int twos = e - k;
    const int fives = -k;
    const int left = 53 + std::max(twos, 0) + MaxBitsOfPowerOfFive(std::max(fives, 0));
    const int right = 64 + std::max(-twos, 0) + MaxBitsOfPowerOfFive(std::max(-fives, 0));
    most = std::max({most, left, right});
  };
  constexpr int kSubnormalExponent = numeric::kBinary64SmallestBinaryLog;
  for (int bits = 1; bits <= numeric::kBinary64FractionBits; ++bits) {
    take(kSubnormalExponent + bits - 1, kSubnormalExponent);
  }
  for (int biased = 1; biased < numeric::kBinary64ExponentField; ++biased) {
    const int e = biased - numeric::kBinary64LastPlaceBias;
    take(e + numeric::kBinary64FractionBits, e);
  }
  return most;
}
using CompareInteger = numeric::UnsignedInteger<numeric::WordsFor(CompareScaledBits())>;

// value * 5^count into value, the room for it derived above.
void MultiplyByPowerOfFive(CompareInteger& value, int count) {
  constexpr uint64_t kFiveToThe27 = 7450580596923828125;  // the largest power of 5 in 64 bits
  for (; count >= 27; count -= 27) {
    numeric::ExpectFits(numeric::MultiplyByWord(value, kFiveToThe27) == 0);
  }
  uint64_t rest = 1;
  for (; count > 0; --count) rest *= 5;
  numeric::ExpectFits(numeric::MultiplyByWord(value, rest) == 0);
}

}  // namespace

int CompareScaled(uint64_t significand, int binary_exponent, int decimal_exponent, uint64_t n) {
  // Compare m * 2^twos * 5^fives with n, each negative power moved to n's side.
  const int twos = binary_exponent - decimal_exponent;
  const int fives = -decimal_exponent;
  CompareInteger left = CompareInteger::FromWord(significand);
  CompareInteger right = CompareInteger::FromWord(n);
  CompareInteger& doubled = twos >= 0 ? left : right;
  numeric::ExpectFits(numeric::BitLength(doubled) + std::abs(twos) <= CompareInteger::kBits);
  doubled = numeric::ShiftLeft(doubled, std::abs(twos));
  MultiplyByPowerOfFive(fives >= 0 ? left : right, std::abs(fives));
  return numeric::Compare(left, right);
}

// ---------------------------------------------------------------------------
// Where the cut falls.

namespace {

constexpr int kMaxDecimals = 216;
constexpr int kMaxText = static_cast<int>(kMaxRealText);

// The most digits before the point that a fixed text has room for.
inline int IntegerRoom(const Request& request) {
  return kMaxText - FixedLength(request.negative, request.decimals, request.decimals);
}

// The exponent form's digits: w - 7, 2..17.
inline int Significant(const Request& request) {
  return std::clamp(request.width - 7, 2, kFigureDigits);
}

struct Place {
  bool exponent_form;
  int kept;  // significant digits kept
};

// The cut of a figure with `exponent`: at the last decimal, unless that
// fixed text would pass 255 characters; then after `significant` digits, in
// the exponent form. The fixed text is longest with nothing cut, max(E, 1)
// digits before the point; a cut that drops digits (E below 17) leaves at
// most 17 there, a carry included, far inside.
inline bool IsExponentForm(const Request& request, int exponent) {
  return exponent > IntegerRoom(request);
}

inline Place PlaceOf(const Request& request, int exponent) {
  if (IsExponentForm(request, exponent)) return {true, Significant(request)};
  return {false, exponent + request.decimals};
}

// A value's figure exponent is at least floor(b * log10(2)) + 1 when 2^b is
// at most the value, and its leading digits' exponent at most one more; b
// from the biased exponent, so for subnormals this is no bound, nor needs to
// be.
inline int LeastExponent(uint64_t bits) {
  return FloorLog10OfPowerOfTwo(numeric::Binary64BiasedExponent(bits) -
                                numeric::kBinary64ExponentBias) +
         1;
}

// ---------------------------------------------------------------------------
// The rounding.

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

inline uint64_t TenToThe(int n) { return n == 0 ? 1 : Dropping(n).unit; }

// floor(value / 10^n) = floor(floor(value / 2) / (10^n / 2)), and the
// reciprocal makes the second one exact: it exceeds 2^(64 + shift) / (10^n / 2)
// by at most 1, so for a dividend below 2^63 the product exceeds the quotient
// by less than 2^63 / 2^(64 + shift), below 1 / (10^n / 2), too little to pass
// an integer.
inline uint64_t DropDigits(uint64_t value, const DroppedDigits& dropped) {
  return numeric::MultiplyHigh(value >> 1, dropped.reciprocal) >> dropped.shift;
}

// A rounded cut, and the rest its rounding dropped.
struct Rounded {
  Figure kept;
  uint64_t rest;
};

// The rounding step of both cuts: the first `kept` digits of `digits` (of
// `exponent`), whose last digits `dropped` drops, one up when what they leave
// is `up_from` or more. A carry out of the first digit leaves 10^kept, one
// digit more with the exponent one higher: the same value as the figure "1"
// there.
inline Rounded RoundToKept(uint64_t digits, int exponent, int kept, const DroppedDigits& dropped,
                           uint64_t up_from) {
  const uint64_t quotient = DropDigits(digits, dropped);
  const uint64_t rest = digits - quotient * dropped.unit;
  const uint64_t rounded = quotient + (rest >= up_from ? 1 : 0);
  const int carried_out = rounded == TenToThe(kept) ? 1 : 0;
  return {{rounded, kept + carried_out, exponent + carried_out}, rest};
}

// ---------------------------------------------------------------------------
// The cut.

// The fixed form's cut: its digits, then `zeros` zeros up to the last
// decimal. The zeros are the cut's to tell, not the layout's to work out from
// the figure: that would wait for the carry, which changes length and
// exponent alike.
inline Cut FixedCut(const Figure& kept, int zeros) {
  return {kept.digits, kept.length, zeros, kept.exponent, false};
}

// The exponent form's cut: exactly `significant` digits, so one fewer after a
// carry out of d1 (10^significant) and zeros after a shorter figure's.
inline Cut ExponentFormCut(const Figure& kept, int significant) {
  const uint64_t digits = kept.length > significant
                              ? kept.digits / 10
                              : kept.digits * TenToThe(significant - kept.length);
  return {digits, significant, 0, kept.exponent, true};
}

// Keeps the first `kept` digits of the figure, 0 <= kept < length, half up on
// what is dropped (the four-and-nines rule included).
inline Figure CutInside(const Figure& figure, int kept) {
  const DroppedDigits& dropped = Dropping(figure.length - kept);
  return RoundToKept(figure.digits, figure.exponent, kept, dropped, dropped.up_from).kept;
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
// Inlined: 5% less time in FormatReal on the report's and random values (A/B, -O2).
[[gnu::always_inline]] inline bool CutLeadingDigits(const LeadingDigits& leading,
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
  const Rounded rounded =
      RoundToKept(leading.digits, leading.exponent, kept, dropped, dropped.half);
  const uint64_t undecided_from = kept == kFigureDigits - 1 ? dropped.four : dropped.four_nine;
  if (rounded.rest >= undecided_from && rounded.rest < dropped.half) return false;
  cut = exponent_form ? ExponentFormCut(rounded.kept, kept) : FixedCut(rounded.kept, 0);
  return true;
}

// Whether the leading digits are worth finding: when there are any (zero has
// none) and the cut may keep fewer than 17 of them. Below 2^54 (E at most 17)
// the text is a fixed one, whose cut keeps fewer than 17 digits unless d is
// large; from there up only the exponent form's cut can, with E the least
// exponent or more.
inline bool MayCutLeadingDigits(uint64_t bits, const Request& request) {
  constexpr int kBiasedTwoToThe54 = numeric::kBinary64ExponentBias + 54;
  if ((bits << 1) == 0) {
    return false;
  }
  if (numeric::Binary64BiasedExponent(bits) < kBiasedTwoToThe54) return true;
  return Significant(request) < kFigureDigits && IsExponentForm(request, LeastExponent(bits));
}

// The cut of a finite value whose leading digits can't make it: the figure's,
// which always succeeds.
inline Cut FiguresCut(double value, uint64_t bits, const Request& request) {
  // Zero's figure is empty, and its fixed text short.
  if ((bits << 1) == 0) {
    return FixedCut({0, 0, 1}, request.decimals + 1);
  }
  const Figure figure = FigureOf(value);
  const Place place = PlaceOf(request, figure.exponent);
  const Figure kept = CutAfter(figure, place.kept);
  if (place.exponent_form) return ExponentFormCut(kept, place.kept);
  return FixedCut(kept, std::max(place.kept - figure.length, 0));
}

// The text of a figure's cut, out of line: the function of the common text,
// from the leading digits, then keeps the cut's fields and the writer's in
// registers instead of spilling them where the two cuts' paths meet.
[[gnu::noinline]] std::size_t WriteFiguresCut(double value, uint64_t bits, Request request,
                                              std::span<char, kMaxRealText> text) {
  return WriteCut(FiguresCut(value, bits, request), request, text);
}

[[gnu::noinline]] std::size_t WriteNonFinite(uint64_t bits, const Request& request,
                                             std::span<char, kMaxRealText> text) {
  const bool nan = (bits & numeric::kBinary64FractionMask) != 0;
  return WriteWord(nan ? "Nan" : request.negative ? "-Inf" : "+Inf", request, text);
}

}  // namespace
}  // namespace report::detail

namespace report {

std::size_t FormatReal(double value, int d, int w, std::span<char, kMaxRealText> text) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const detail::Request request{numeric::Binary64SignBit(bits),
                                std::clamp(d, 0, detail::kMaxDecimals),
                                std::clamp(w, 0, detail::kMaxText)};
  if (numeric::Binary64BiasedExponent(bits) == numeric::kBinary64ExponentField) {
    return detail::WriteNonFinite(bits, request, text);
  }
  detail::Cut cut;
  if (detail::MayCutLeadingDigits(bits, request) &&
      detail::CutLeadingDigits(detail::LeadingDigitsOf(value), request, cut)) {
    return detail::WriteCut(cut, request, text);
  }
  return detail::WriteFiguresCut(value, bits, request, text);
}

}  // namespace report
