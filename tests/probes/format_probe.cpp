// Reads lines "HHHHHHHHHHHHHHHH d w" (the 16 hex digits of a binary64's bits,
// then d and w in decimal) and writes FormatReal's text for each, one per line.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/format/format_real_text.h"

int main() {
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char* end = nullptr;
    const std::uint64_t bits = std::strtoull(line, &end, 16);
    const long d = std::strtol(end, &end, 10);
    const long w = std::strtol(end, &end, 10);
    const std::string text = format_test::FormatRealText(std::bit_cast<double>(bits),
                                                         static_cast<int>(d), static_cast<int>(w));
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fputc('\n', stdout) == EOF) {
      return 1;
    }
  }
  return 0;
}
