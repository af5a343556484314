#pragma once
// Reads a run-time error report back from the bytes on standard error,
// accepting only its exact form, and tells a run that ended with one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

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

// Whether the run ended with run-time error `number`: exited with it as its
// status, nothing on standard output, and the report of that number on
// standard error, which is then in `report` when that is given.
testing::AssertionResult EndedWithRunTimeError(const ChildResult& run, unsigned number,
                                               ErrorReport* report = nullptr);

}  // namespace testing_support
