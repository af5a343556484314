#include "exact_reference.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// GCC 12 at -O3 reports an overlap inside std::string's own copy where a short
// literal replaces or prefixes a string (a false positive of its -Wrestrict):
// the copies here cannot overlap.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace format_reference {
namespace {

struct Bits {
  bool negative;
  int biased_exponent;
  std::uint64_t fraction;
};

Bits SplitBits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return {(bits >> 63) != 0, static_cast<int>((bits >> 52) & 0x7FF),
          bits & ((std::uint64_t{1} << 52) - 1)};
}

// A natural number as decimal digits, least significant first.
using Digits = std::vector<std::uint8_t>;

void MultiplyBy(Digits& number, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::uint8_t& digit : number) {
    const std::uint64_t product = digit * factor + carry;
    digit = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  for (; carry != 0; carry /= 10) number.push_back(static_cast<std::uint8_t>(carry % 10));
}

std::uint64_t Power(std::uint64_t base, int count) {
  std::uint64_t result = 1;
  while (count-- > 0) result *= base;
  return result;
}

// Adds one to the last digit; a 9 turns to 0 and carries. The positions the
// carry turned to 0 are dropped; past the first digit the number becomes "1"
// one place higher.
void AddOne(std::string& digits, int& exponent) {
  std::size_t position = digits.size();
  while (position > 0 && digits[position - 1] == '9') --position;
  if (position == 0) {
    digits = "1";
    ++exponent;
    return;
  }
  ++digits[position - 1];
  digits.resize(position);
}

// Keeps the first `kept` digits, rounding half up with the four-and-nines rule.
Figure Cut(const Figure& figure, int kept) {
  if (kept < 0) return {"", figure.exponent};
  const auto size = static_cast<int>(figure.digits.size());
  if (kept >= size) return figure;
  const char dropped = figure.digits[static_cast<std::size_t>(kept)];
  const std::string following = figure.digits.substr(static_cast<std::size_t>(kept) + 1);
  bool up = dropped >= '5';
  if (dropped == '4' && following.size() >= 3) {
    const std::string between = following.substr(0, following.size() - 2);
    const char second_to_last = following[following.size() - 2];
    up = (second_to_last == '8' || second_to_last == '9') &&
         between.find_first_not_of('9') == std::string::npos;
  }
  Figure cut{figure.digits.substr(0, static_cast<std::size_t>(kept)), figure.exponent};
  if (up) AddOne(cut.digits, cut.exponent);
  return cut;
}

// The digit with place value 10^(exponent - 1 - index); zeros outside the figure.
char DigitAt(const Figure& figure, int index) {
  if (index < 0 || index >= static_cast<int>(figure.digits.size())) return '0';
  return figure.digits[static_cast<std::size_t>(index)];
}

std::string InField(const std::string& text, int w) {
  const auto width = static_cast<std::size_t>(w);
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

Decimal ExactDecimal(double value) {
  const Bits bits = SplitBits(value);
  std::uint64_t m = bits.fraction;
  int e = -1074;
  if (bits.biased_exponent != 0) {
    m |= std::uint64_t{1} << 52;
    e = bits.biased_exponent - 1075;
  }
  Digits number;
  for (std::uint64_t rest = m; rest != 0; rest /= 10) {
    number.push_back(static_cast<std::uint8_t>(rest % 10));
  }
  // m * 2^e directly, or m * 5^-e with the point moved -e places.
  for (int done = 0; done < std::abs(e);) {
    const int step = std::min(std::abs(e) - done, 13);
    MultiplyBy(number, Power(e > 0 ? 2 : 5, step));
    done += step;
  }
  Decimal decimal{"", static_cast<int>(number.size()) - (e < 0 ? -e : 0)};
  for (auto digit = number.rbegin(); digit != number.rend(); ++digit) {
    decimal.digits += static_cast<char>('0' + *digit);
  }
  decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1);
  return decimal;
}

Figure FigureOf(double value) {
  const Bits bits = SplitBits(value);
  if (bits.biased_exponent == 0 && bits.fraction == 0) return {"", 1};
  const Decimal exact = ExactDecimal(value);
  std::string first18 = exact.digits.substr(0, 18);
  first18.resize(18, '0');
  const bool more = exact.digits.size() > 18;  // no trailing zeros: anything more is non-zero
  Figure figure{first18.substr(0, 17), exact.exponent};
  const char eighteenth = first18[17];
  const bool odd = (figure.digits[16] - '0') % 2 == 1;
  if (eighteenth > '5' || (eighteenth == '5' && (more || odd))) {
    AddOne(figure.digits, figure.exponent);
  }
  return figure;
}

std::string Format(double value, int d, int w) {
  d = std::clamp(d, 0, 216);
  w = std::clamp(w, 0, 255);
  const Bits bits = SplitBits(value);
  if (bits.biased_exponent == 0x7FF) {
    return InField(bits.fraction != 0 ? "Nan" : bits.negative ? "-Inf" : "+Inf", w);
  }
  const Figure figure = FigureOf(value);
  const Figure fixed = Cut(figure, figure.exponent + d);
  std::string text = bits.negative ? "-" : "";
  if (fixed.exponent <= 0 || fixed.digits.empty()) {
    text += '0';
  } else {
    for (int i = 0; i < fixed.exponent; ++i) text += DigitAt(fixed, i);
  }
  if (d > 0) {
    text += '.';
    for (int place = 1; place <= d; ++place) text += DigitAt(fixed, fixed.exponent - 1 + place);
  }
  if (text.size() <= 255) return InField(text, w);

  const int digits = std::clamp(w - 7, 2, 17);
  const Figure cut = Cut(figure, digits);
  text = bits.negative ? "-" : " ";
  text += DigitAt(cut, 0);
  text += '.';
  for (int i = 1; i < digits; ++i) text += DigitAt(cut, i);
  // At least three exponent digits.
  std::string exponent = std::to_string(std::abs(cut.exponent - 1));
  exponent.insert(0, exponent.size() < 3 ? 3 - exponent.size() : 0, '0');
  text += cut.exponent - 1 < 0 ? "E-" : "E+";
  return InField(text + exponent, w);
}

}  // namespace format_reference
