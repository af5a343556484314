#include "report/format_real.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "exact_reference.h"
#include "format_real_text.h"

// GCC 12 at -O3 reports an overlap inside std::string's own copy where a short
// literal replaces or prefixes a string (a false positive of its -Wrestrict):
// the copies here cannot overlap.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using format_test::FormatRealText;

struct TextCase {
  double value;
  int d;
  int w;
  std::string text;
};

void ExpectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(FormatRealText(c.value, c.d, c.w), c.text)
        << "value " << std::hex << std::bit_cast<std::uint64_t>(c.value) << std::dec << " ("
        << c.value << ") d " << c.d << " w " << c.w;
  }
}

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(FormatReal, ReportValues) {
  ExpectTexts({
      {1.5, 1, 0, "1.5"},
      {2.2, 1, 0, "2.2"},
      {1.2668629615046856, 3, 0, "1.267"},
      {2.033241275211179, 3, 0, "2.033"},
      {3.7, 3, 0, "3.700"},
      {2.6, 1, 0, "2.6"},
      {0.2, 1, 0, "0.2"},
      {0.8303747425960853, 3, 0, "0.830"},
      {0.5725618302516685, 3, 0, "0.573"},
      {2.8000000000000003, 3, 0, "2.800"},
  });
}

TEST(FormatReal, Edges) {
  ExpectTexts({
      {0.125, 2, 0, "0.13"},
      {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},
      {0.15, 1, 0, "0.2"},
      {2.675, 2, 0, "2.68"},
      {1.005, 2, 0, "1.01"},
      {1.4999999999999998, 0, 0, "2"},
      {0.0005, 3, 0, "0.001"},
      {0.00001, 3, 0, "0.000"},
      {9.9996, 3, 0, "10.000"},
      {0.0, 3, 0, "0.000"},
      {-0.0, 1, 0, "-0.0"},
      {-0.0004, 3, 0, "-0.000"},
      {0x1p70, 1, 0, "1180591620717411300000.0"},
      {1.267, 3, 8, "   1.267"},
      {-1.5, 1, 6, "  -1.5"},
      {1e300, 3, 0, " 1.0E+300"},
      {kInfinity, 3, 0, "+Inf"},
      {-kInfinity, 3, 0, "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), 3, 0, "Nan"},
  });
}

// A dropped 4 goes up only when at least three digits follow it, the one
// before the last is 8 or 9 and all between are 9s.
TEST(FormatReal, DroppedFourFollowedByNines) {
  ExpectTexts({
      // Figure 14999999999999982: the one before the last is an 8.
      {1.4999999999999982, 0, 0, "2"},
      // 14999999999999978: a 7 there.
      {1.4999999999999978, 0, 0, "1"},
      // 14999999999999980 and ...91: the last digit is not looked at.
      {1.4999999999999980, 0, 0, "2"},
      {1.4999999999999991, 0, 0, "2"},
      // 12344997499999999: a 7 and a 4 between.
      {1.23449975, 3, 0, "1.234"},
      // 12344997, shortened by a carry: exactly three digits follow the 4.
      {1.2344997, 3, 0, "1.235"},
      // 1234497: only two.
      {1.234497, 3, 0, "1.234"},
      // 12344999999999999 and 12343999999999999.
      {1.2345, 3, 0, "1.235"},
      {1.2344, 3, 0, "1.234"},
      // At the first digit: 49999999999999990 with nothing kept.
      {0.0004999999999999999, 3, 0, "0.001"},
      {0.0004999, 3, 0, "0.000"},
      {0.49999999999999994, 0, 0, "1"},
      // In the exponent form: figure 1045 cut to two digits.
      {1.045e300, 3, 0, " 1.0E+300"},
      {1.05e300, 3, 0, " 1.1E+300"},
  });
}

TEST(FormatReal, CutAtAndBeforeTheFirstDigit) {
  ExpectTexts({
      {0.0005, 3, 0, "0.001"},   // c = 0, up
      {0.0004, 3, 0, "0.000"},   // c = 0, down
      {0.00005, 3, 0, "0.000"},  // c < 0: nothing left to round
      {0.5, 0, 0, "1"},
      {0.4, 0, 0, "0"},
      {-0.5, 0, 0, "-1"},
      {-0.4, 0, 0, "-0"},
      {0.099, 1, 0, "0.1"},  // up into the place before the figure
      {0.0099, 1, 0, "0.0"},
      {1e-14, 14, 0, "0.00000000000001"},
      {1e-14, 13, 0, "0.0000000000000"},
      {std::numeric_limits<double>::denorm_min(), 3, 0, "0.000"},
      {-std::numeric_limits<double>::denorm_min(), 0, 0, "-0"},
  });
}

TEST(FormatReal, CarryThroughTheIntegerPart) {
  ExpectTexts({
      {9.9996, 3, 0, "10.000"},
      {99.95, 1, 0, "100.0"},
      {999999.5, 0, 0, "1000000"},
      {-9.96, 1, 0, "-10.0"},
      {0.96, 1, 0, "1.0"},
  });
}

TEST(FormatReal, DigitsBeyondTheFigureReadZero) {
  ExpectTexts({
      {0x1p70, 0, 0, "1180591620717411300000"},
      {1e22, 2, 0, "10000000000000000000000.00"},
      {123456789012345678.0, 1, 0, "123456789012345680.0"},
      {0.1, 20, 0, "0.10000000000000001000"},
      {1.0 / 3, 20, 0, "0.33333333333333331000"},
      {0.001, 25, 0, "0.0010000000000000000000000"},
  });
}

TEST(FormatReal, DecimalsAreClamped) {
  const std::string one_and_a_half = "1." + std::string("5") + Repeat('0', 215);
  ExpectTexts({
      {1.5, 216, 0, one_and_a_half},
      {1.5, 217, 0, one_and_a_half},
      {1.5, INT_MAX, 0, one_and_a_half},
      {-0.0, 300, 0, "-0." + Repeat('0', 216)},
      {1.5, -1, 0, "2"},
      {1.5, INT_MIN, 0, "2"},
  });
}

TEST(FormatReal, FieldWidth) {
  ExpectTexts({
      {1.5, 1, 3, "1.5"},
      {1.5, 1, 2, "1.5"},  // a narrow field never cuts the text
      {1.5, 1, 4, " 1.5"},
      {1.5, 1, 255, Repeat(' ', 252) + "1.5"},
      {1.5, 1, 256, Repeat(' ', 252) + "1.5"},
      {1.5, 1, INT_MAX, Repeat(' ', 252) + "1.5"},
      {1.5, 1, -1, "1.5"},
      {1.5, 1, INT_MIN, "1.5"},
      {1.5, 216, 255, Repeat(' ', 37) + "1.5" + Repeat('0', 215)},
      {kInfinity, 0, 6, "  +Inf"},
      {-kInfinity, 0, 2, "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), 0, 255, Repeat(' ', 252) + "Nan"},
  });
}

TEST(FormatReal, EveryNanReadsNan) {
  for (std::uint64_t bits : {0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF0000000000001ull,
                             0xFFFFFFFFFFFFFFFFull, 0x7FF4000000000000ull}) {
    EXPECT_EQ(FormatRealText(std::bit_cast<double>(bits), 3, 0), "Nan") << std::hex << bits;
  }
}

// Fixed text up to 255 characters, the exponent form past that.
TEST(FormatReal, ExponentFormOnlyPastTheLongestText) {
  ExpectTexts({
      {2e250, 3, 0, "19999999999999998" + Repeat('0', 234) + ".000"},  // 255 characters
      {1e251, 3, 0, " 1.0E+251"},
      {-2e250, 3, 0, "-2.0E+250"},  // the sign makes 256
      {-1e250, 3, 0, "-" + std::string("99999999999999992") + Repeat('0', 233) + ".000"},
      {1e255, 0, 0, "99999999999999999" + Repeat('0', 238)},
      {2e255, 0, 0, " 2.0E+255"},
      {1e38, 216, 0, "99999999999999998" + Repeat('0', 21) + "." + Repeat('0', 216)},
      {2e38, 216, 0, " 2.0E+038"},  // at least three exponent digits
      {std::numeric_limits<double>::max(), 0, 0, " 1.8E+308"},
      {-std::numeric_limits<double>::max(), 3, 0, "-1.8E+308"},
      {9.96e300, 3, 0, " 1.0E+301"},  // the cut carries into E
      {kInfinity, 216, 0, "+Inf"},
  });
}

// The field width sets the digits of the exponent form: w - 7 of them,
// at least 2 and at most 17.
TEST(FormatReal, ExponentFormDigitsFollowTheWidth) {
  ExpectTexts({
      {1e300, 3, 5, " 1.0E+300"},
      {1e300, 3, 9, " 1.0E+300"},
      {1e300, 3, 10, " 1.00E+300"},
      {1e300, 3, 23, " 1.000000000000000E+300"},
      {1e300, 3, 24, " 1.0000000000000001E+300"},
      {1e300, 3, 30, "       1.0000000000000001E+300"},
      {std::numeric_limits<double>::max(), 3, 24, " 1.7976931348623157E+308"},
      {-std::numeric_limits<double>::max(), 3, 12, "-1.7977E+308"},
      {1e300, 3, -3, " 1.0E+300"},
  });
}

// Random bit patterns (every exponent, subnormals, zeros, infinities and
// NaNs) and random d and w, including out-of-range ones.
TEST(FormatReal, RandomBitPatternsMatchTheReference) {
  std::mt19937_64 random(1222);
  constexpr int kSamples = 150000;
  for (int i = 0; i < kSamples; ++i) {
    const double value = std::bit_cast<double>(random());
    const int d = static_cast<int>(random() % 232) - 8;
    const int w = static_cast<int>(random() % 272) - 8;
    ASSERT_EQ(FormatRealText(value, d, w), format_reference::Format(value, d, w))
        << std::hex << std::bit_cast<std::uint64_t>(value) << std::dec << " d " << d << " w " << w;
  }
}

// Short decimals as they are written in programs: their binary values sit
// next to ties and runs of nines, where both rounding stages matter.
TEST(FormatReal, ShortDecimalsMatchTheReference) {
  std::mt19937_64 random(2026);
  constexpr int kSamples = 150000;
  for (int i = 0; i < kSamples; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string literal = (random() % 2 != 0) ? "-" : "";
    for (int j = 0; j < digits; ++j) literal += static_cast<char>('0' + random() % 10);
    literal += "e" + std::to_string(static_cast<int>(random() % 48) - 30);
    const double value = std::strtod(literal.c_str(), nullptr);
    const int d = static_cast<int>(random() % 24);
    const int w = static_cast<int>(random() % 30);
    ASSERT_EQ(FormatRealText(value, d, w), format_reference::Format(value, d, w))
        << literal << " d " << d << " w " << w;
  }
}

}  // namespace

// Where the text is made differently: the short case against the width and
// decimals that still leave room for its stores, long fixed texts with few
// or many figure digits, and the exponent form at the end of the storage.
TEST(FormatReal, LayoutsAtTheirLimitsMatchTheReference) {
  struct Case {
    double value;
    int d;
    int w;
  };
  const Case cases[] = {
      {1.5, 1, 246},     {1.5, 1, 247},   {1.5, 1, 248},        {-1.5, 1, 247},   {0.1, 16, 0},
      {0.1, 17, 0},      {-0.1, 16, 247}, {123456789.0, 16, 0}, {9.999, 16, 0},   {0.5, 0, 0},
      {0.0005, 3, 247},  {1e16, 0, 0},    {1e16, 1, 0},         {9e15, 0, 0},     {0x1p53, 0, 0},
      {0x1p54, 0, 0},    {1e98, 0, 0},    {1e98, 3, 0},         {0x1p70, 3, 250}, {1e250, 3, 0},
      {-1e300, 3, 255},  {1e300, 3, 24},  {1e300, 3, 25},       {1e300, 3, 16},   {1e-5, 216, 0},
      {-1e-300, 216, 0}, {0.0, 16, 247},  {123.456, 3, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRealText(c.value, c.d, c.w), format_reference::Format(c.value, c.d, c.w))
        << c.value << " d " << c.d << " w " << c.w;
  }
}

// Values next to the halfway points of their last decimal, and next to a
// dropped 4 followed by nines or by a 7 or 8: there the first rounding stage
// decides, and a carry through it may or may not reach the kept digits.
TEST(FormatReal, NeighboursOfHalfwayPointsMatchTheReference) {
  std::mt19937_64 random(1105);
  constexpr int kSamples = 20000;
  for (int i = 0; i < kSamples; ++i) {
    const int kept = 1 + static_cast<int>(random() % 12);
    std::string literal = std::to_string(1 + random() % 9);
    for (int j = 1; j < kept; ++j) literal += static_cast<char>('0' + random() % 10);
    static const char* const kTails[] = {
        "5", "49999999999999", "39999999999999", "48", "4799999999999999", "4", "4899999999"};
    literal += kTails[random() % std::size(kTails)];
    const int d = static_cast<int>(random() % 10);
    const int shift = d + static_cast<int>(literal.size()) - kept;
    const double value = std::strtod((literal + "e-" + std::to_string(shift)).c_str(), nullptr);
    // The same digits far up, in the exponent form with `kept` digits.
    const int exponent = 250 + static_cast<int>(random() % 58);
    const double huge = std::strtod((literal + "e" + std::to_string(exponent)).c_str(), nullptr);
    const int w = 7 + std::max(kept, 2);
    for (double neighbour : {value, std::nextafter(value, 0.0), std::nextafter(value, kInfinity)}) {
      ASSERT_EQ(FormatRealText(neighbour, d, 0), format_reference::Format(neighbour, d, 0))
          << literal << "e-" << shift << " d " << d << " and its neighbours";
    }
    for (double neighbour : {huge, std::nextafter(huge, 0.0), std::nextafter(huge, kInfinity)}) {
      ASSERT_EQ(FormatRealText(neighbour, 3, w), format_reference::Format(neighbour, 3, w))
          << literal << "e" << exponent << " w " << w << " and its neighbours";
    }
  }
}
