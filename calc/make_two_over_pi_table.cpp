// Tool: writes calc/two_over_pi.h, the binary digits of 2/pi that argument
// reduction multiplies by, from pi by Machin's formula in integer arithmetic.
// The header is kept in the tree (a cross build could not run this); a test
// of the Linux build checks that it is this tool's output.
// Usage: make_two_over_pi_table OUTPUT_FILE

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "numeric/unsigned_integer.h"

namespace {

// Enough 64-bit words of 2/pi for every finite extended argument: the window
// of an argument with exponent e (at most 16383) starts at bit e - 64 after
// the point and takes five words, the last of them no further than word 260
// of the table, the leading zeros included.
constexpr int kTableWords = 262;
constexpr int kLeadingZeroWords = 2;  // the integer part and the bits above it
// Bits computed beyond the table, far more than the series' rounding errors
// reach (a few thousand units of the last place).
constexpr int kGuardBits = 128;
constexpr int kPrecision = kTableWords * 64 + kGuardBits;  // fraction bits of the fixed point

// A non-negative fixed-point number, value * 2^-kPrecision, with two integer
// bits (pi and 16 arctan(1/5) lie below 4) and one for the doubling below.
using TableNumber = numeric::UnsignedInteger<numeric::WordsFor(kPrecision + 3)>;

TableNumber One() { return numeric::ShiftLeft(TableNumber::FromWord(1), kPrecision); }

void Add(TableNumber& sum, const TableNumber& addend) {
  numeric::ExpectFits(numeric::Add(sum, addend) == 0);
}

// For subtrahend <= difference.
void Subtract(TableNumber& difference, const TableNumber& subtrahend) {
  numeric::ExpectFits(numeric::Subtract(difference, subtrahend) == 0);
}

// arctan(1/x) = 1/x - 1/(3 x^3) + 1/(5 x^5) - ..., each term truncated.
TableNumber ArcTangentOfReciprocal(std::uint32_t x) {
  TableNumber sum;
  TableNumber negative_terms;
  TableNumber power = One();
  (void)numeric::DivideBySmall(power, x);  // 1 / x^(2k+1)
  for (std::uint32_t k = 0; !numeric::IsZero(power); ++k) {
    TableNumber term = power;
    (void)numeric::DivideBySmall(term, 2 * k + 1);
    Add(k % 2 == 0 ? sum : negative_terms, term);
    (void)numeric::DivideBySmall(power, x * x);
  }
  Subtract(sum, negative_terms);
  return sum;
}

// pi = 16 arctan(1/5) - 4 arctan(1/239).
TableNumber Pi() {
  TableNumber pi = ArcTangentOfReciprocal(5);
  numeric::ExpectFits(numeric::MultiplyByWord(pi, 16) == 0);
  TableNumber small = ArcTangentOfReciprocal(239);
  numeric::ExpectFits(numeric::MultiplyByWord(small, 4) == 0);
  Subtract(pi, small);
  return pi;
}

// The bits of 2/pi after the point, by long division, as 64-bit words: the
// remainder stays below pi, so doubling it stays below 8.
std::vector<std::uint64_t> TwoOverPiWords(int count) {
  const TableNumber pi = Pi();
  TableNumber remainder = numeric::ShiftLeft(One(), 1);  // 2, below pi: the integer part is 0
  std::vector<std::uint64_t> words;
  for (int w = 0; w < count; ++w) {
    std::uint64_t word = 0;
    for (int bit = 0; bit < 64; ++bit) {
      remainder = numeric::ShiftLeft(remainder, 1);
      const bool set = numeric::Compare(remainder, pi) >= 0;
      if (set) Subtract(remainder, pi);
      word = (word << 1) | (set ? 1 : 0);
    }
    words.push_back(word);
  }
  return words;
}

std::string Header(const std::vector<std::uint64_t>& words) {
  std::string text =
      "#pragma once\n"
      "// The binary digits of 2/pi that argument reduction multiplies by, enough for\n"
      "// every finite extended argument: 2 / pi = 0.a2f9836e... in hexadecimal. Two\n"
      "// zero words come first, for the integer part and the bits above it, so that a\n"
      "// window for an argument below 2^64 starts inside the table too. Written by\n"
      "// calc/make_two_over_pi_table.cpp (Machin's formula in integer arithmetic);\n"
      "// the tests check every word against an independent multiple-precision value.\n"
      "\n"
      "#include <cstdint>\n"
      "\n"
      "namespace calc {\n"
      "\n"
      "inline constexpr std::uint64_t kTwoOverPiWords[] = {\n";
  std::vector<std::uint64_t> table(kLeadingZeroWords, 0);
  table.insert(table.end(), words.begin(), words.end());
  for (std::size_t i = 0; i < table.size(); ++i) {
    char word[32];
    (void)std::snprintf(word, sizeof word, "0x%016" PRIx64 ",", table[i]);
    text += (i % 4 == 0 ? "    " : " ") + std::string(word) + (i % 4 == 3 ? "\n" : "");
  }
  if (table.size() % 4 != 0) text += "\n";
  text +=
      "};\n"
      "\n"
      "// The number of leading zero bits in front of the first bit after the point.\n"
      "inline constexpr int kTwoOverPiLeadingZeroBits = " +
      std::to_string(kLeadingZeroWords * 64) +
      ";\n"
      "\n"
      "}  // namespace calc\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fputs("usage: make_two_over_pi_table OUTPUT_FILE\n", stderr);
    return EXIT_FAILURE;
  }
  const std::string header = Header(TwoOverPiWords(kTableWords));
  FILE* output = std::fopen(argv[1], "w");
  if (output == nullptr) {
    std::perror(argv[1]);
    return EXIT_FAILURE;
  }
  const bool written = std::fwrite(header.data(), 1, header.size(), output) == header.size();
  return std::fclose(output) == 0 && written ? EXIT_SUCCESS : EXIT_FAILURE;
}
