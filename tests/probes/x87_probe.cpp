// x87-probe: the formula's extended-precision helpers under the program's own
// start-up, so with its precision, rounding and unmasked faults. Each line
// "F EEEE SSSSSSSSSSSSSSSS" on standard input names a helper (S sine, C
// cosine, L natural logarithm, E exponential) and an extended argument by its
// sign-and-exponent and significand bits in hex; the probe writes the result
// in the same form, one line each.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "calc/trigonometry.h"
#include "calc/x87.h"
#include "numeric/extended_bits.h"
#include "runtime/start_up.h"

namespace {

void PrintBits(long double value) {
  const numeric::ExtendedBits bits = numeric::ExtendedBitsOf(value);
  (void)std::printf("%04X %016llX\n", bits.sign_and_exponent,
                    static_cast<unsigned long long>(bits.significand));
}

// Only integer parsing and printing between the helpers: the run's faults
// are unmasked.
void EvaluateEachLine() {
  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char* end = nullptr;
    const auto sign_and_exponent = static_cast<unsigned>(std::strtoul(line + 1, &end, 16));
    const auto significand = static_cast<std::uint64_t>(std::strtoull(end, &end, 16));
    const long double v = numeric::ExtendedFromBits({sign_and_exponent, significand});
    switch (line[0]) {
      case 'S':
        PrintBits(calc::SineAndCosine(v).sine);
        break;
      case 'C':
        PrintBits(calc::SineAndCosine(v).cosine);
        break;
      case 'L':
        PrintBits(calc::x87::NaturalLogarithm(v));
        break;
      case 'E':
        PrintBits(calc::x87::Exponential(v));
        break;
      default:
        (void)std::puts("?");
    }
  }
  (void)std::fflush(stdout);
}

}  // namespace

int main() { runtime::RunProgram(EvaluateEachLine); }
