// The shared multi-word integer (numeric/unsigned_integer.h) by its
// identities on random operands: what one operation does, another undoes,
// with the carries, borrows and remainders at the edges of the capacity.

#include "numeric/unsigned_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using numeric::UnsignedInteger;
using Integer = UnsignedInteger<4>;

// Only the lowest `words` words are random; the tests need those above to be zero, as headroom.
// Three words keep a value below 2^192, two below 2^128.
Integer Random(std::mt19937_64& random, int words) {
  Integer value;
  for (int i = 0; i < words; ++i) value.words[static_cast<std::size_t>(i)] = random();
  return value;
}

TEST(UnsignedInteger, MultiplyingByASmallNumberIsUndoneByDividingByIt) {
  std::mt19937_64 random(41);
  for (int i = 0; i < 2000; ++i) {
    const Integer value = Random(random, 3);
    // Bit 0 is always set, so the divisor is never zero and the modulo below is defined. Even
    // rounds also set bit 31, which covers divisors of the full 32-bit width.
    const auto divisor = static_cast<std::uint32_t>(random() | 1) | (i % 2 == 0 ? 0x80000000 : 0);
    // Being below the divisor, it comes back whole from the division and leaves the quotient equal
    // to value.
    const auto remainder = static_cast<std::uint32_t>(random() % divisor);
    Integer product = value;
    // No carry can come out: a value below 2^192 times a divisor below 2^32 stays below 2^224.
    EXPECT_EQ(numeric::MultiplyByWord(product, divisor), 0U);
    ASSERT_EQ(numeric::Add(product, Integer::FromWord(remainder)), 0U);
    // The full product of the general multiply is the same.
    const Integer general = numeric::Multiply<4>(value, UnsignedInteger<1>::FromWord(divisor));
    Integer with_remainder = general;
    (void)numeric::Add(with_remainder, Integer::FromWord(remainder));
    EXPECT_EQ(numeric::Compare(with_remainder, product), 0);
    // The division replaces product with the quotient, so the comparison with the general multiply
    // has to come first.
    EXPECT_EQ(numeric::DivideBySmall(product, divisor), remainder);
    EXPECT_EQ(numeric::Compare(product, value), 0);
  }
}

TEST(UnsignedInteger, CarriesAndBorrowsLeaveTheTopWord) {
  Integer all_ones;
  for (auto& word : all_ones.words) word = ~std::uint64_t{0};
  Integer sum = all_ones;
  EXPECT_EQ(numeric::Add(sum, Integer::FromWord(1)), 1U);
  EXPECT_TRUE(numeric::IsZero(sum));
  // The sum has wrapped to zero, so taking 1 borrows through all four words and restores all ones
  // for the checks that follow.
  EXPECT_EQ(numeric::Subtract(sum, Integer::FromWord(1)), 1U);
  EXPECT_EQ(numeric::Compare(sum, all_ones), 0);
  EXPECT_EQ(numeric::MultiplyByWord(sum, 16), 15U);  // (2^256 - 1) * 16 = 15 * 2^256 + ...
}

TEST(UnsignedInteger, MultiplyKeepsTheLowWordsOfTheFullProduct) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 2000; ++i) {
    const UnsignedInteger<2> a = {{random(), random()}};
    const UnsignedInteger<2> b = {{random(), random()}};
    const Integer full = numeric::Multiply<4>(a, b);
    const UnsignedInteger<3> low = numeric::Multiply<3>(a, b);
    for (std::size_t w = 0; w < 3; ++w) EXPECT_EQ(low.words[w], full.words[w]);
    // (a * b) - a * b_high 2^64 = a * b_low, word by word.
    Integer rest = full;
    // a times one word is below 2^192, so moving it up by 64 bits loses nothing from the four
    // words.
    const Integer high_part =
        numeric::ShiftLeft(numeric::Multiply<4>(a, UnsignedInteger<1>::FromWord(b.words[1])), 64);
    EXPECT_EQ(numeric::Subtract(rest, high_part), 0U);
    EXPECT_EQ(
        numeric::Compare(rest, numeric::Multiply<4>(a, UnsignedInteger<1>::FromWord(b.words[0]))),
        0);
  }
}

TEST(UnsignedInteger, BitsFromAnyPositionAndShiftsAgree) {
  std::mt19937_64 random(43);
  for (int i = 0; i < 2000; ++i) {
    const Integer value = Random(random, 2);
    // Shifts run from 0 to 128, so a two-word value still fits in 256 bits and the shift back can
    // restore it.
    const int shift = static_cast<int>(random() % 129);
    const Integer up = numeric::ShiftLeft(value, shift);
    EXPECT_EQ(numeric::BitLength(up), numeric::BitLength(value) + shift);
    EXPECT_EQ(numeric::Compare(numeric::ShiftRight(up, shift), value), 0);
    // Bits from below bit 0 are zeros followed by the value's low bits.
    const UnsignedInteger<1> from_below = numeric::BitsFrom<1>(value, -shift);
    // Shifting a 64-bit word by 64 or more is undefined in C++, so that case is spelled out: all
    // 64 bits asked for then lie below bit 0.
    EXPECT_EQ(from_below.words[0], shift >= 64 ? 0 : value.words[0] << shift);
    const UnsignedInteger<2> top = numeric::TopWords(up);
    EXPECT_NE(top.words[1] >> 63, 0U);
  }
  EXPECT_EQ(numeric::BitLength(Integer{}), 0);
}

}  // namespace
