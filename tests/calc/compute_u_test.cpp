// ComputeU through compute-probe, so that it runs in the program's own
// floating-point environment with its faults unmasked: results bit for bit,
// and every way out of the formula's domain with its run-time error. The
// wine suites run it against the Windows build's probe.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/probes/compute_faults.h"
#include "tests/support/error_report_form.h"
#include "tests/support/probe.h"

namespace {

using probes::ComputeFault;
using testing_support::ChildResult;

// The start-up's entry with a null saved frame pointer.
constexpr const char* kEntryFunction = "calc_enter_with_null_frame";
const testing_support::Probe kComputeProbe("compute-probe");

// The probe's run for x and y; its standard output without the CRs that a
// Windows C runtime writes in text mode.
ChildResult RunProbe(const std::string& x, const std::string& y) {
  ChildResult run = kComputeProbe.Run({x, y});
  std::erase(run.output, '\r');
  return run;
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The probe's line for the given Reals.
std::string ProbeLine(double z, double q, double u) {
  char line[80];
  (void)std::snprintf(line, sizeof line, "Z=%016llX Q=%016llX U=%016llX\n",
                      static_cast<unsigned long long>(Bits(z)),
                      static_cast<unsigned long long>(Bits(q)),
                      static_cast<unsigned long long>(Bits(u)));
  return line;
}

double Real(const char* text) { return std::strtod(text, nullptr); }

// Reals as the shortest decimal text that identifies the binary64 value.
struct ResultCase {
  const char* name;
  const char* x;
  const char* y;
  const char* z;
  const char* q;
  const char* u;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << "x = " << c.x << ", y = " << c.y; }

class ComputeUResult : public testing::TestWithParam<ResultCase> {};

TEST_P(ComputeUResult, StoresZAndQAndReturnsTheLarger) {
  const ResultCase& c = GetParam();
  const ChildResult run = RunProbe(c.x, c.y);

  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0) << run.error;
  EXPECT_EQ(run.output, ProbeLine(Real(c.z), Real(c.q), Real(c.u)));
  EXPECT_EQ(run.error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeUResult,
    testing::Values(
        // The program's two cases; both results are the sum rounded twice.
        ResultCase{"FirstCase", "1.5", "2.2", "2.033241275211179", "1.2668629615046856", "3.7"},
        ResultCase{"SecondCase", "2.6", "0.2", "0.5725618302516685", "0.8303747425960853",
                   "2.8000000000000003"},
        // x = y takes the second branch: the tangent of 1.
        ResultCase{"EqualArguments", "1", "1", "1.5574077246549023", "1.1591352365493741", "2"},
        // Q not below the sum is the result itself.
        ResultCase{"QAboveTheSum", "0", "0.1", "0.09983341664682815", "0.46390100296897396",
                   "0.46390100296897396"},
        ResultCase{"NegativeArguments", "-1", "-1.5", "14.101419947171719", "2.415948183451344",
                   "2.415948183451344"},
        // The square root of -0 is -0, not a fault.
        ResultCase{"MinusZeroX", "-0", "1", "0.8414709848078965", "0.9440892412430648", "1"},
        // A subnormal argument is used as it is.
        ResultCase{"SubnormalX", "4.9e-324", "1", "0.8414709848078965", "0.9440892412430648", "1"},
        // Next to a multiple of pi, where only a full reduction keeps the
        // tangent's digits.
        ResultCase{"NextToPi", "3.1415926535897936", "1", "3.216245299353273e-16",
                   "6.851458867961321e-06", "4.141592653589793"},
        // From 2^63 on the x87's own sine leaves its argument unchanged;
        // these are reduced like any other.
        ResultCase{"ProductOfTwoToThe63", "0x1p63", "1", "84.73931296875567", "4.3923301810454625",
                   "9.223372036854776e18"},
        ResultCase{"ProductBeyondTwoToThe63", "0x1p64", "-1", "0.0236050835333497",
                   "0.2868590223021816", "1.8446744073709552e19"}),
    [](const testing::TestParamInfo<ResultCase>& param_info) {
      return std::string(param_info.param.name);
    });

// The product 1e-320 is kept in extended precision, its tangent is stored as a
// subnormal Z without a fault, and its cube root is a normal Real.
TEST(ComputeU, BranchValueUnderflowingToASubnormalPassesSilently) {
  const ChildResult run = RunProbe("1e-160", "1e-160");

  ASSERT_TRUE(run.exited);
  ASSERT_EQ(run.exit_status, 0) << run.error;
  unsigned long long z_bits = 0, q_bits = 0, u_bits = 0;
  ASSERT_EQ(std::sscanf(run.output.c_str(), "Z=%llX Q=%llX U=%llX", &z_bits, &q_bits, &u_bits), 3)
      << run.output;
  const long double product = static_cast<long double>(1e-160) * static_cast<long double>(1e-160);
  const auto z = std::bit_cast<double>(static_cast<std::uint64_t>(z_bits));
  EXPECT_EQ(z, static_cast<double>(product));
  EXPECT_EQ(std::fpclassify(z), FP_SUBNORMAL);
  const auto cube_root_bits = static_cast<long long>(Bits(std::cbrt(z)));
  EXPECT_LE(std::llabs(static_cast<long long>(q_bits) - cube_root_bits), 1);
  EXPECT_EQ(u_bits, q_bits);
}

class ComputeUFault : public testing::TestWithParam<ComputeFault> {};

// A fault ends the run inside ComputeU: nothing printed, the report on
// standard error naming ComputeU, or a function of the formula it called,
// and the calls back out to start-up, the error number as exit status.
TEST_P(ComputeUFault, EndsTheRunWithItsRunTimeError) {
  const ComputeFault& c = GetParam();
  testing_support::ErrorReport report;
  ASSERT_TRUE(testing_support::EndedWithRunTimeError(RunProbe(c.x, c.y), c.number, &report));
  // The fault lies in ComputeU itself or an x87 helper inlined there, or in a
  // function of the formula that ComputeU called (the reduction, an MPFR
  // operation): then ComputeU is the first call out.
  const std::string faulting_function = kComputeProbe.FunctionAt(report.code_address);
  EXPECT_TRUE(faulting_function.starts_with("calc::")) << faulting_function;
  ASSERT_FALSE(report.call_addresses.empty());
  const std::string first_caller = kComputeProbe.FunctionAt(report.call_addresses.front());
  EXPECT_TRUE(faulting_function.starts_with("calc::ComputeU(") ||
              faulting_function.starts_with("calc::x87::") ||
              first_caller.starts_with("calc::ComputeU("))
      << faulting_function << " called from " << first_caller;
  EXPECT_EQ(kComputeProbe.FunctionAt(report.call_addresses.back()), kEntryFunction);
}

INSTANTIATE_TEST_SUITE_P(Faults, ComputeUFault, testing::ValuesIn(probes::kComputeFaults),
                         [](const testing::TestParamInfo<ComputeFault>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
