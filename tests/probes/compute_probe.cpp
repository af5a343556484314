// compute-probe X Y: ComputeU(strtod(X), strtod(Y)) under the program's own
// start-up, printed as "Z=... Q=... U=..." (the binary64 bit patterns, sixteen
// upper-case hex digits each) and LF. A fault ends it through the run-time
// error report with nothing on standard output.
//
// compute-probe -: the same for every line "XXXXXXXXXXXXXXXX YYYYYYYYYYYYYYYY"
// on standard input (the bit patterns of x and y), one output line each, so
// that a comparison of many pairs starts one process; a fault ends it there.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "calc/compute_u.h"
#include "runtime/start_up.h"

namespace {

double x;
double y;

// The whole text must be a number.
bool ParseReal(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

char* PutField(char* out, std::string_view label, double value) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  for (const char c : label) *out++ = c;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 60; shift >= 0; shift -= 4) *out++ = kHexDigits[(bits >> shift) & 0xF];
  return out;
}

void ComputeAndPrint() {
  const double U = calc::ComputeU(x, y);
  char line[64];
  char* out = PutField(line, "Z=", calc::Z);
  out = PutField(out, " Q=", calc::Q);
  out = PutField(out, " U=", U);
  *out++ = '\n';
  (void)std::fwrite(line, 1, static_cast<std::size_t>(out - line), stdout);
  (void)std::fflush(stdout);
}

std::uint64_t HexBits(const char* text, char*& end) {
  return static_cast<std::uint64_t>(std::strtoull(text, &end, 16));
}

// Integer parsing only: it runs with the run's faults unmasked.
void ComputeAndPrintEachLine() {
  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char* end = nullptr;
    x = std::bit_cast<double>(HexBits(line, end));
    y = std::bit_cast<double>(HexBits(end, end));
    ComputeAndPrint();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "-") {
    runtime::RunProgram(ComputeAndPrintEachLine);
  }
  // Parsed before start-up: strtod runs with the faults still masked.
  if (argc != 3 || !ParseReal(argv[1], x) || !ParseReal(argv[2], y)) {
    (void)std::fputs("usage: compute-probe X Y\n", stderr);
    return 2;
  }
  runtime::RunProgram(ComputeAndPrint);
}
