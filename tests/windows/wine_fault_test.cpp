// Run-time errors of the Windows build: the floating-point faults caught by
// the top-level exception filter and the I/O errors of the report driver's
// check, each ending the process with its number and the report on standard
// error.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/probes/compute_faults.h"
#include "tests/probes/io_faults.h"
#include "tests/support/error_report_form.h"
#include "tests/support/probe.h"
#include "tests/support/wine_pane.h"

namespace wine_testing {
namespace {

using probes::ComputeFault;
using testing_support::ChildResult;
using testing_support::EndedWithRunTimeError;
using testing_support::ErrorReport;
using testing_support::ErrorTarget;
using testing_support::ParseErrorReport;
using testing_support::Probe;

const Probe kComputeProbe("compute-probe");
const Probe kErrorProbe("run-time-error-probe");

// The probes write standard output through the C runtime in text mode.
std::string TextMode(std::string text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
    text.insert(at, 1, '\r');
  }
  return text;
}

// Every call line of a report lies in the executable, and the walk ends with
// the return into the null-frame entry.
void ExpectCallChainIntoStartUp(const Probe& probe, const ErrorReport& report) {
  ASSERT_FALSE(report.call_addresses.empty());
  EXPECT_EQ(probe.FunctionAt(report.call_addresses.back()), "calc_enter_with_null_frame");
}

TEST(ComputeProbe, ComputesBothFixedCasesBitForBit) {
  struct Case {
    const char* x;
    const char* y;
    const char* bits;
  };
  for (const Case& fixed :
       {Case{"1.5", "2.2", "Z=40004414006F4659 Q=3FF4451218C2D241 U=400D99999999999A\n"},
        Case{"2.6", "0.2", "Z=3FE2526D2FFBCD5F Q=3FEA926E0D5BFCC3 U=4006666666666667\n"}}) {
    const ChildResult result = kComputeProbe.Run({fixed.x, fixed.y});
    EXPECT_EQ(result.exit_status, 0) << fixed.x << ", " << fixed.y;
    EXPECT_EQ(result.output, TextMode(fixed.bits));
    EXPECT_EQ(result.error, "");
  }
}

class FloatingPointFault : public testing::TestWithParam<ComputeFault> {};

TEST_P(FloatingPointFault, EndsTheRunWithItsNumberAndTheReport) {
  const ComputeFault& fault = GetParam();
  ErrorReport report;
  ASSERT_TRUE(EndedWithRunTimeError(kComputeProbe.Run({fault.x, fault.y}), fault.number, &report));
  // The fault is delivered inside the formula.
  EXPECT_NE(kComputeProbe.FunctionAt(report.code_address).find("calc::"), std::string::npos)
      << kComputeProbe.FunctionAt(report.code_address);
  ExpectCallChainIntoStartUp(kComputeProbe, report);
}

INSTANTIATE_TEST_SUITE_P(ComputeProbe, FloatingPointFault,
                         testing::ValuesIn(probes::kComputeFaults),
                         [](const testing::TestParamInfo<ComputeFault>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(ComputeProbe, WritesTheReportToAFile) {
  EXPECT_TRUE(EndedWithRunTimeError(kComputeProbe.Run({"0", "0"}, ErrorTarget::kFile), 208));
}

// On a console the report starts at the cursor, here the top-left cell of a
// console that nothing was written to.
TEST(ComputeProbe, WritesTheReportOnTheConsole) {
  WinePane pane({.columns = 80,
                 .rows = 12,
                 .wine_arguments = {kComputeProbe.path(), "0", "4"},
                 .error_to_console = true});
  ASSERT_EQ(pane.WaitForExit(), 207);
  std::string shown;
  for (const std::string& row : pane.Rows()) shown += row + "\r\n";
  // The pane holds the report's lines, then the blank rows below them.
  const std::optional<ErrorReport> report =
      ParseErrorReport(shown.substr(0, shown.find("\r\n\r\n") + 4));
  ASSERT_TRUE(report.has_value()) << shown;
  EXPECT_EQ(report->number, 207u);
  ExpectCallChainIntoStartUp(kComputeProbe, *report);
}

class IoErrorCheck : public testing::TestWithParam<probes::IoFault> {};

// The check after a write raises the pending code at its return point.
TEST_P(IoErrorCheck, RaisesThePendingCodeAtTheCheck) {
  const probes::IoFault& error = GetParam();
  ErrorReport report;
  ASSERT_TRUE(EndedWithRunTimeError(kErrorProbe.Run({error.mode}), error.number, &report));
  EXPECT_NE(kErrorProbe.FunctionAt(report.code_address).find("WriteAndCheck"), std::string::npos)
      << kErrorProbe.FunctionAt(report.code_address);
  ExpectCallChainIntoStartUp(kErrorProbe, report);
}

INSTANTIATE_TEST_SUITE_P(RunTimeErrorProbe, IoErrorCheck, testing::ValuesIn(probes::kIoFaults),
                         [](const testing::TestParamInfo<probes::IoFault>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A fault runs the same end sequence as a normal end: the report, the
// flushes in their order, the finalisers in reverse.
TEST(RunTimeErrorProbe, RunsTheEndSequenceAfterAFault) {
  const ChildResult result = kErrorProbe.Run({"fault-order"});
  EXPECT_EQ(result.exit_status, 208);
  EXPECT_EQ(result.output,
            TextMode("flush first\nflush second\nfinalise second\nfinalise first\n"));
  const std::optional<ErrorReport> report = ParseErrorReport(result.error);
  ASSERT_TRUE(report.has_value()) << result.error;
  EXPECT_EQ(report->number, 208u);
}

}  // namespace
}  // namespace wine_testing
