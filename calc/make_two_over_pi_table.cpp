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

// A non-negative fixed-point number: an integer of 32-bit limbs, least
// significant first, standing for value / 2^kPrecision.
class Fixed {
 public:
  static Fixed One() {
    Fixed one;
    one.limbs_[kPrecision / 32] = 1;
    return one;
  }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }

  // Truncating.
  void DivideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t part = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
  }

  void Add(const Fixed& other) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t sum = std::uint64_t{limbs_[i]} + other.limbs_[i] + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
  }

  // For other <= this.
  void Subtract(const Fixed& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t difference = std::uint64_t{limbs_[i]} - other.limbs_[i] - borrow;
      limbs_[i] = static_cast<std::uint32_t>(difference);
      borrow = (difference >> 32) & 1;
    }
  }

  void Double() {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next_carry = limb >> 31;
      limb = (limb << 1) | carry;
      carry = next_carry;
    }
  }

  bool IsZero() const {
    for (const std::uint32_t limb : limbs_) {
      if (limb != 0) return false;
    }
    return true;
  }

  friend bool operator>=(const Fixed& a, const Fixed& b) {
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] > b.limbs_[i];
    }
    return true;
  }

 private:
  // The fraction, and a few integer bits above it (pi * 2 and some).
  std::vector<std::uint32_t> limbs_ = std::vector<std::uint32_t>(kPrecision / 32 + 1);
};

// arctan(1/x) = 1/x - 1/(3 x^3) + 1/(5 x^5) - ..., each term truncated.
Fixed ArcTangentOfReciprocal(std::uint32_t x) {
  Fixed sum;
  Fixed negative_terms;
  Fixed power = Fixed::One();
  power.DivideBy(x);  // 1 / x^(2k+1)
  for (std::uint32_t k = 0; !power.IsZero(); ++k) {
    Fixed term = power;
    term.DivideBy(2 * k + 1);
    (k % 2 == 0 ? sum : negative_terms).Add(term);
    power.DivideBy(x * x);
  }
  sum.Subtract(negative_terms);
  return sum;
}

// pi = 16 arctan(1/5) - 4 arctan(1/239).
Fixed Pi() {
  Fixed pi = ArcTangentOfReciprocal(5);
  pi.MultiplyBy(16);
  Fixed small = ArcTangentOfReciprocal(239);
  small.MultiplyBy(4);
  pi.Subtract(small);
  return pi;
}

// The bits of 2/pi after the point, by long division, as 64-bit words.
std::vector<std::uint64_t> TwoOverPiWords(int count) {
  const Fixed pi = Pi();
  Fixed remainder = Fixed::One();
  remainder.Double();  // 2, below pi: the integer part is 0
  std::vector<std::uint64_t> words;
  for (int w = 0; w < count; ++w) {
    std::uint64_t word = 0;
    for (int bit = 0; bit < 64; ++bit) {
      remainder.Double();
      const bool set = remainder >= pi;
      if (set) remainder.Subtract(pi);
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
