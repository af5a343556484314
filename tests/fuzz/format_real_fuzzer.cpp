// FormatReal against the plain exact reference of the format tests: any bit
// pattern with any d and w must give the same text, and FormatReal must run
// with the program's trapping floating-point environment without a fault.
//
// Input: the value's 8 bytes (little-endian bit pattern), then d and w as
// 16-bit little-endian signed numbers; missing bytes read as zero.

#include <bit>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exact_reference.h"
#include "format_real_text.h"
#include "runtime/floating_point_environment.h"

namespace {

struct Input {
  std::uint64_t bits = 0;
  std::int16_t d = 0;
  std::int16_t w = 0;
};

Input Decode(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[12] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  Input input;
  for (int i = 7; i >= 0; --i) input.bits = input.bits << 8 | bytes[i];
  input.d = static_cast<std::int16_t>(bytes[8] | bytes[9] << 8);
  input.w = static_cast<std::int16_t>(bytes[10] | bytes[11] << 8);
  return input;
}

// FormatReal as the program runs it: invalid operation, division by zero and
// overflow trap. The harness's own environment comes back afterwards.
std::string FormatTrapping(double value, int d, int w) {
  std::fenv_t saved;
  std::fegetenv(&saved);
  runtime::SetRunFloatingPointEnvironment();
  std::string text = format_test::FormatRealText(value, d, w);
  std::fesetenv(&saved);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input = Decode(data, size);
  const auto value = std::bit_cast<double>(input.bits);
  const std::string text = FormatTrapping(value, input.d, input.w);
  const std::string expected = format_reference::Format(value, input.d, input.w);
  if (text != expected) {
    (void)std::fprintf(stderr, "%016llX %d %d\n  FormatReal \"%s\"\n  reference  \"%s\"\n",
                       static_cast<unsigned long long>(input.bits), input.d, input.w, text.c_str(),
                       expected.c_str());
    std::abort();
  }
  return 0;
}
