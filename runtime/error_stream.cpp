#include "runtime/error_stream.h"

#include "runtime/platform.h"

namespace runtime {

void ErrorStream::Write(std::string_view text) {
  for (const char byte : text) Put(byte);
}

void ErrorStream::WriteDecimal(std::uint32_t value) {
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) Put(digits[--count]);
}

void ErrorStream::WriteHex8(std::uintptr_t value) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) Put(kHexDigits[(value >> shift) & 0xF]);
}

void ErrorStream::EndLine() {
  Put('\r');
  Put('\n');
  platform::WriteStandardError(line_, used_);
  used_ = 0;
}

// The report's lines are far shorter than the buffer; a longer one would be
// cut, never overrun it.
void ErrorStream::Put(char byte) {
  if (used_ < kLineCapacity) line_[used_++] = byte;
}

}  // namespace runtime
