#pragma once
// Reads a run-time error report back from the bytes on standard error,
// accepting only its exact form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ErrorReport {
  unsigned number = 0;
  std::uint32_t code_address = 0;
  std::vector<std::uint32_t> call_addresses;  // innermost first
};

// "Runtime error N at $XXXXXXXX", "  $XXXXXXXX" with the same address, call
// lines "  $XXXXXXXX", an empty line; CR LF after each and nothing after the
// empty line. Anything else is nullopt.
std::optional<ErrorReport> ParseErrorReport(const std::string& bytes);

// The demangled name of the function `address` lies in, by addr2line.
std::string FunctionAt(const std::string& executable, std::uint32_t address);

}  // namespace testing_support
