#pragma once
// FormatReal's layout and writer: the text of a cut, straight into the
// caller's storage. Internal to FormatReal, and header-only: format_real.cpp,
// where the digits and their cut are found, includes it, so that its common
// path is one function that keeps the cut's values and the writer's in
// registers. Namespace: report::detail.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "report/format_real.h"

namespace report::detail {

using std::uint64_t;

// The most significant digits a text shows: those of a figure.
inline constexpr int kFigureDigits = 17;

// What is asked: the sign, and d and w clamped.
struct Request {
  bool negative;
  int decimals;
  int width;
};

// A "-", `digits` digits and the point unless d is 0.
inline int FixedLength(bool negative, int digits, int decimals) {
  return (negative ? 1 : 0) + digits + (decimals > 0 ? 1 : 0);
}

// The digits the text shows, and where they stand. The fixed form: `digits`,
// `length` of them (none for zero), then `zeros` zeros up to the last decimal.
// The exponent form: exactly `length` (w - 7, 2..17) digits, d1 first, of the
// magnitude 0.d1 d2 ... x 10^exponent.
struct Cut {
  uint64_t digits;
  int length;
  int zeros;
  int exponent;
  bool exponent_form;
};

// ---------------------------------------------------------------------------
// The layout.

// A sign or blank, `digits` digits with a point after the first, "E", a sign
// and three digits. Three always suffice: the exponent of a binary64's figure
// lies between -323 and 310.
inline int ExponentFormLength(int digits) { return digits + 7; }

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

inline int BlanksBefore(int length, int width) { return std::max(width - length, 0); }

// The cut's digits, then the zeros up to the last decimal, all after as many
// zeros as make at least d + 1 digits.
inline Layout LayOutFixed(const Cut& cut, const Request& request) {
  const int digits = std::max(cut.length + cut.zeros, request.decimals + 1);
  const int length = FixedLength(request.negative, digits, request.decimals);
  return {BlanksBefore(length, request.width),
          request.negative,
          {cut.digits, digits, cut.zeros},
          request.decimals,
          false,
          0};
}

// d1, the point and the cut's other digits, then the power exponent - 1; a
// positive value's sign is a blank.
inline Layout LayOutExponentForm(const Cut& cut, const Request& request) {
  const int blanks =
      BlanksBefore(ExponentFormLength(cut.length), request.width) + (request.negative ? 0 : 1);
  return {blanks, request.negative, {cut.digits, cut.length, 0}, cut.length - 1,
          true,   cut.exponent - 1};
}

inline Layout LayOut(const Cut& cut, const Request& request) {
  return cut.exponent_form ? LayOutExponentForm(cut, request) : LayOutFixed(cut, request);
}

// ---------------------------------------------------------------------------
// The writer.

inline constexpr uint64_t kAsciiZeros = 0x3030303030303030;  // "00000000"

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

inline SeventeenDigits DigitsOf(uint64_t value) {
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
  // Inlined: 17% (-O2), 15% (-O3) fewer instructions in FormatReal on random values.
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
  // Inlined: 26% fewer instructions in FormatReal on random values at -O2 (-O3 inlines it anyway).
  [[gnu::always_inline]] char* PutRunEnd(char* out, const SeventeenDigits& digits,
                                         const DigitRun& run, int count, bool plain) const {
    if (plain) {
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
  static void PutLastDigits(char* out, const SeventeenDigits& digits, int count, bool word_fits) {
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
  static char* PutZeros(char* out, int count) {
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

// Inlined: 14% (-O2), 11% (-O3) fewer instructions in FormatReal on random values.
[[gnu::always_inline]] inline std::size_t Write(const Layout& layout,
                                                std::span<char, kMaxRealText> text) {
  TextWriter writer(text);
  writer.Blanks(layout.blanks);
  writer.Minus(layout.minus);
  writer.Run(layout.run, layout.decimals);
  if (layout.exponent_form) writer.Power(layout.power);
  return writer.length();
}

// The text of a cut.
// Inlined: 16% (-O2), 15% (-O3) fewer instructions in FormatReal on random values.
[[gnu::always_inline]] inline std::size_t WriteCut(const Cut& cut, const Request& request,
                                                   std::span<char, kMaxRealText> text) {
  return Write(LayOut(cut, request), text);
}

// A word alone ("Nan", "+Inf", "-Inf"), after blanks up to w.
inline std::size_t WriteWord(std::string_view word, const Request& request,
                             std::span<char, kMaxRealText> text) {
  TextWriter writer(text);
  writer.Blanks(BlanksBefore(static_cast<int>(word.size()), request.width));
  writer.Word(word);
  return writer.length();
}

}  // namespace report::detail
