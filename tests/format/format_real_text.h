#pragma once
// FormatReal's text as a string, for the suites and probes that compare texts.

#include <array>
#include <string>

#include "report/format_real.h"

namespace format_test {

inline std::string FormatRealText(double value, int d, int w) {
  std::array<char, report::kMaxRealText> text;
  return std::string(text.data(), report::FormatReal(value, d, w, text));
}

}  // namespace format_test
