// The first rounding stage: a value's 17 significant digits and exponent.

#include "report/format_real_figure.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "exact_reference.h"

namespace {

using report::detail::CompareScaled;
using report::detail::FigureOf;

std::string DigitsOf(const report::detail::Figure& figure) {
  return figure.length == 0 ? "" : std::to_string(figure.digits);
}

// The figure of the value with these bits against the plain reference's.
testing::AssertionResult MatchesReference(std::uint64_t bits) {
  const double value = std::bit_cast<double>(bits);
  const auto expected = format_reference::FigureOf(value);
  const auto figure = FigureOf(value);
  if (DigitsOf(figure) == expected.digits && figure.exponent == expected.exponent) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << std::hex << bits << std::dec << ": figure " << DigitsOf(figure) << " E "
         << figure.exponent << ", reference " << expected.digits << " E " << expected.exponent;
}

struct FigureCase {
  double value;
  const char* figure;
  int exponent;
};

void ExpectFigures(const std::vector<FigureCase>& cases) {
  for (const FigureCase& c : cases) {
    const auto figure = FigureOf(c.value);
    EXPECT_EQ(DigitsOf(figure), c.figure) << c.value;
    EXPECT_EQ(figure.exponent, c.exponent) << c.value;
  }
}

TEST(Figure, ReportValues) {
  ExpectFigures({
      {1.5, "15000000000000000", 1},
      {2.2, "22000000000000002", 1},
      {1.2668629615046856, "12668629615046856", 1},
      {2.033241275211179, "20332412752111790", 1},
      {3.7, "37000000000000002", 1},
      {2.6, "26000000000000001", 1},
      {0.2, "20000000000000001", 0},
      {0.8303747425960853, "83037474259608535", 0},
      {0.5725618302516685, "57256183025166851", 0},
      {2.8000000000000003, "28000000000000003", 1},
  });
}

TEST(Figure, EighteenthDigitRoundsToEven) {
  ExpectFigures({
      // 1 + 2^-17 = 1.00000762939453125: a bare 5, 17th digit even, kept.
      {1.00000762939453125, "10000076293945312", 1},
      // 1 + 3 * 2^-17 = 1.00002288818359375: a bare 5, 17th digit odd, up.
      {1.00002288818359375, "10000228881835938", 1},
      // 1.24977792341670945752...: a 5 with more after it goes up from an even 4.
      {1.2497779234167095, "12497779234167095", 1},
      // 0.15 = 0.149999999999999994448...: 18th digit 4, down.
      {0.15, "14999999999999999", 0},
      // 2^70 = 1180591620717411303424: 18th digit 0, the rest does not matter.
      {0x1p70, "11805916207174113", 22},
  });
}

TEST(Figure, CarryDropsTheZerosItLeaves) {
  ExpectFigures({
      // 1.45703787898699999026...: ...86999999 with an 18th digit of 9.
      {1.457037878987, "1457037878987", 1},
      // 1.2344996999999999776...: ...6999999999 up to the 4 before the 7.
      {1.2344997, "12344997", 1},
      // 10^-14 is 0.99999999999999999881...e-14: out of the first digit.
      {1e-14, "1", -13},
      {1e98, "1", 99},
  });
}

TEST(Figure, ShortExpansionsArePaddedWithZeros) {
  ExpectFigures({
      {1.5, "15000000000000000", 1},
      {0.125, "12500000000000000", 0},
      {1.0, "10000000000000000", 1},
      {1e22, "10000000000000000", 23},  // exact, far above 2^53
      {0x1p-1, "50000000000000000", 0},
  });
}

TEST(Figure, ExtremeMagnitudes) {
  ExpectFigures({
      {std::numeric_limits<double>::denorm_min(), "49406564584124654", -323},
      {std::numeric_limits<double>::min(), "22250738585072014", -307},
      {std::numeric_limits<double>::max(), "17976931348623157", 309},
      {-std::numeric_limits<double>::max(), "17976931348623157", 309},
  });
}

// The binary64 values that come closest to an integer once scaled to 18 or 19
// digits (within 10^-19): 17 or more zeros follow their 19th digit, so that a
// product of limited precision alone cannot tell on which side they lie.
TEST(Figure, ValuesNextToAScaledInteger) {
  ExpectFigures({
      // 1360520207561212395 00000000000000000009967...
      {std::bit_cast<double>(0x6CCF92BACB3CB40Cull), "13605202075612124", 217},
      // 2721040415122424790 00000000000000000019934...
      {std::bit_cast<double>(0x6CDF92BACB3CB40Cull), "27210404151224248", 217},
      {std::bit_cast<double>(0x6CEF92BACB3CB40Cull), "54420808302448496", 217},
      {std::bit_cast<double>(0x6CF7AE0C186D8709ull), "81631212453672744", 217},
      {std::bit_cast<double>(0x6CFF92BACB3CB40Cull), "10884161660489699", 218},
      // 7926449278523781590 00000000000000000213...
      {std::bit_cast<double>(0x53D7BFF336D8FF06ull), "79264492785237816", 96},
  });
}

// Both ends of every binade, subnormal ones included: the decimal scale is
// chosen from the binary exponent alone and must suit the whole binade.
TEST(Figure, EveryBinadeAtBothEndsMatchesTheReference) {
  for (int biased = 0; biased < 0x7FF; ++biased) {
    const std::uint64_t base = std::uint64_t(biased) << 52;
    for (std::uint64_t bits :
         {base | (biased == 0 ? 1 : 0), base | ((std::uint64_t{1} << 52) - 1)}) {
      ASSERT_TRUE(MatchesReference(bits));
    }
  }
}

TEST(Figure, RandomBitPatternsMatchTheReference) {
  std::mt19937_64 random(20261222);
  constexpr int kSamples = 150000;
  for (int i = 0; i < kSamples; ++i) {
    const std::uint64_t bits = random() & ~(std::uint64_t{1} << 63);
    if ((bits >> 52) == 0x7FF || bits == 0) continue;
    ASSERT_TRUE(MatchesReference(bits));
  }
}

// The exact comparison behind values that sit within rounding error of an
// integer once scaled: m * 2^e / 10^k against n.
TEST(CompareScaled, IsExactAcrossTheRange) {
  struct Case {
    std::uint64_t m;
    int e;
    int k;
    std::uint64_t n;
    int expected;
  };
  constexpr std::uint64_t kMaxSignificand = (std::uint64_t{1} << 53) - 1;
  const Case cases[] = {
      // 1.5 * 10^17 exactly.
      {3ull << 51, -52, -17, 150000000000000000, 0},
      {3ull << 51, -52, -17, 150000000000000001, -1},
      {3ull << 51, -52, -17, 149999999999999999, 1},
      // 10^22 / 10^5: an exact integer that the rounded power of ten misses.
      {0x10F0CF064DD592, 21, 5, 100000000000000000, 0},
      {0x10F0CF064DD592, 21, 5, 99999999999999999, 1},
      // 2^-1074 * 10^341 = 494065645841246544.1765...
      {1, -1074, -341, 494065645841246544, 1},
      {1, -1074, -341, 494065645841246545, -1},
      // (2^53 - 1) * 2^971 / 10^290 = 1797693134862315708.1452...
      {kMaxSignificand, 971, 290, 1797693134862315708, 1},
      {kMaxSignificand, 971, 290, 1797693134862315709, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareScaled(c.m, c.e, c.k, c.n), c.expected) << c.m << " " << c.e << " " << c.n;
  }
}

}  // namespace
