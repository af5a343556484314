#pragma once
// The error stream: the text stream on standard error that the run-time error
// report is written to. A line is built in a fixed buffer and written out at
// its line end with one write. No allocation and nothing but integer work, so
// it can run inside the fault capture.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runtime {

class ErrorStream {
 public:
  static constexpr std::size_t kLineCapacity = 64;

  void Write(std::string_view text);
  // Decimal, no sign, no leading blanks or zeros.
  void WriteDecimal(std::uint32_t value);
  // Exactly eight upper-case hex digits, leading zeros written: the low 32
  // bits of the value.
  void WriteHex8(std::uintptr_t value);
  // CR LF, then the whole line to standard error.
  void EndLine();

 private:
  void Put(char byte);

  char line_[kLineCapacity] = {};
  std::size_t used_ = 0;
};

}  // namespace runtime
