// Drives format-probe through a pipe, as an outside comparison would.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/probe.h"

namespace {

TEST(FormatProbe, WritesOneTextPerInputLine) {
  const std::string input =
      "3FF8000000000000 1 0\n"     // 1.5
      "3FC0000000000000 2 0\n"     // 0.125
      "BFF8000000000000 1 6\n"     // -1.5 in a field of 6
      "7E37E43C8800759C 3 0\n"     // 1e300
      "FFF0000000000000 3 0\n"     // negative infinity
      "7FF8000000000001 3 5\n"     // a NaN
      "8000000000000000 300 -4\n"  // -0 with out-of-range d and w
      "400A000000000000 0 0";      // 3.25, no line end after the last line
  const testing_support::ChildResult run =
      testing_support::Probe("format-probe").Run({}, testing_support::ErrorTarget::kPipe, input);
  EXPECT_EQ(run.exit_status, 0);
  // A Windows C runtime ends its lines with CR LF.
  std::string output = run.output;
  std::erase(output, '\r');

  EXPECT_EQ(output,
            "1.5\n"
            "0.13\n"
            "  -1.5\n"
            " 1.0E+300\n"
            "-Inf\n"
            "  Nan\n"
            "-0." +
                std::string(216, '0') +
                "\n"
                "3\n");
}

}  // namespace
