// compute-probe X Y: ComputeU(strtod(X), strtod(Y)) under the program's own
// start-up, printed as "Z=... Q=... U=..." (the binary64 bit patterns, sixteen
// upper-case hex digits each) and LF. A fault ends it through the run-time
// error report with nothing on standard output.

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

}  // namespace

int main(int argc, char** argv) {
  // Parsed before start-up: strtod runs with the faults still masked.
  if (argc != 3 || !ParseReal(argv[1], x) || !ParseReal(argv[2], y)) {
    (void)std::fputs("usage: compute-probe X Y\n", stderr);
    return 2;
  }
  runtime::RunProgram(ComputeAndPrint);
}
