// Run-time errors end to end, in child processes under the program's own
// start-up: the report's form and addresses wherever standard error leads,
// the I/O check's code address, and the order of the end sequence.

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/probes/io_faults.h"
#include "tests/support/error_report_form.h"
#include "tests/support/probe.h"

namespace {

using testing_support::ChildResult;
using testing_support::EndedWithRunTimeError;
using testing_support::ErrorReport;
using testing_support::ErrorTarget;
using testing_support::ParseErrorReport;
using testing_support::Probe;

const Probe kComputeProbe("compute-probe");
const Probe kRunTimeErrorProbe("run-time-error-probe");
constexpr const char* kNullFrameEntry = "calc_enter_with_null_frame";

// x = 0, y = 0: a zero branch value, so the logarithm divides by zero.
TEST(FloatingPointFault, ReportNamesTheFaultInComputeUAndEveryCallOutToStartUp) {
  const ChildResult run = kComputeProbe.Run({"0", "0"});

  ErrorReport report;
  ASSERT_TRUE(EndedWithRunTimeError(run, 208, &report));
  EXPECT_TRUE(kComputeProbe.FunctionAt(report.code_address).starts_with("calc::"))
      << kComputeProbe.FunctionAt(report.code_address);
  ASSERT_EQ(report.call_addresses.size(), 2u) << run.error;
  EXPECT_EQ(kComputeProbe.FunctionAt(report.call_addresses[0]),
            "(anonymous namespace)::ComputeAndPrint()");
  EXPECT_EQ(kComputeProbe.FunctionAt(report.call_addresses[1]), kNullFrameEntry);
}

struct TargetCase {
  const char* name;
  ErrorTarget target;
  bool readable;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class FaultWithStandardError : public testing::TestWithParam<TargetCase> {};

TEST_P(FaultWithStandardError, EndsWithTheErrorNumber) {
  const ChildResult run = kComputeProbe.Run({"0", "0"}, GetParam().target);

  EXPECT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_status, 208);
  EXPECT_EQ(run.output, "");
  if (GetParam().readable) {
    EXPECT_TRUE(ParseErrorReport(run.error)) << run.error;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FaultWithStandardError,
                         testing::Values(TargetCase{"Pipe", ErrorTarget::kPipe, true},
                                         TargetCase{"File", ErrorTarget::kFile, true},
                                         TargetCase{"PipeWithoutReader", ErrorTarget::kClosedPipe,
                                                    false},
                                         TargetCase{"Closed", ErrorTarget::kClosed, false},
                                         TargetCase{"Full", ErrorTarget::kFull, false}),
                         [](const testing::TestParamInfo<TargetCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

class IoError : public testing::TestWithParam<probes::IoFault> {};

// The code address is the I/O check's return point: the instruction right
// after the call of report::IoCheck in the probe's WriteAndCheck.
TEST_P(IoError, ReportsTheCheckReturnPoint) {
  const ChildResult run = kRunTimeErrorProbe.Run({GetParam().mode});

  ErrorReport report;
  ASSERT_TRUE(EndedWithRunTimeError(run, GetParam().number, &report));
  EXPECT_EQ(kRunTimeErrorProbe.FunctionAt(report.code_address),
            "(anonymous namespace)::WriteAndCheck()");
  // A direct call is five bytes long and ends at the return point.
  char range[96];
  (void)std::snprintf(range, sizeof range, "--start-address=0x%X --stop-address=0x%X",
                      report.code_address - 5, report.code_address);
  const std::string disassembly = kRunTimeErrorProbe.Objdump(std::string("-d -C ") + range);
  EXPECT_NE(disassembly.find("call"), std::string::npos) << disassembly;
  EXPECT_NE(disassembly.find("<report::IoCheck()>"), std::string::npos) << disassembly;
  // The walk starts at the checking caller's frame.
  ASSERT_EQ(report.call_addresses.size(), 2u) << run.error;
  EXPECT_EQ(kRunTimeErrorProbe.FunctionAt(report.call_addresses[0]),
            "(anonymous namespace)::Body()");
  EXPECT_EQ(kRunTimeErrorProbe.FunctionAt(report.call_addresses[1]), kNullFrameEntry);
}

INSTANTIATE_TEST_SUITE_P(Streams, IoError, testing::ValuesIn(probes::kIoFaults),
                         [](const testing::TestParamInfo<probes::IoFault>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The return point of the I/O check right after the line's first write, its
// first label's, from the code of WriteReportLine.
std::uint32_t FirstLabelsCheck(const Probe& probe) {
  const std::vector<testing_support::Call> calls = probe.CallsIn("report::WriteReportLine(");
  for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
    if (calls[i].callee.starts_with("report::OutputStream::WriteText(")) {
      return calls[i + 1].callee == "report::IoCheck()" ? calls[i + 1].return_point : 0;
    }
  }
  return 0;
}

// A report line checks each of its writes: on a closed stream the first one
// ends the run, at the return point of its check in the line's writer.
TEST(ReportLineIoError, EndsTheRunAtTheFirstWrite) {
  const ChildResult run = kRunTimeErrorProbe.Run({"line-not-open"});

  ErrorReport report;
  ASSERT_TRUE(EndedWithRunTimeError(run, 103, &report));
  EXPECT_TRUE(
      kRunTimeErrorProbe.FunctionAt(report.code_address).starts_with("report::WriteReportLine("))
      << kRunTimeErrorProbe.FunctionAt(report.code_address);
  const std::uint32_t first_check = FirstLabelsCheck(kRunTimeErrorProbe);
  ASSERT_NE(first_check, 0u) << "no I/O check right after the first label's write";
  EXPECT_EQ(report.code_address, first_check);
  ASSERT_EQ(report.call_addresses.size(), 2u) << run.error;
  EXPECT_EQ(kRunTimeErrorProbe.FunctionAt(report.call_addresses[0]),
            "(anonymous namespace)::Body()");
  EXPECT_EQ(kRunTimeErrorProbe.FunctionAt(report.call_addresses[1]), kNullFrameEntry);
}

// The x87 control word 0x1332 reads back with its always-set bit 6.
constexpr const char* kRunEnvironment = "1372 1900\n";

TEST(FloatingPointEnvironment, HoldsFromTheBodyToTheEnd) {
  const ChildResult run = kRunTimeErrorProbe.Run({"environment"});

  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, std::string(kRunEnvironment) + kRunEnvironment);
}

// The fault capture resets the unit to the run's environment, not to the one
// a signal handler starts with.
TEST(FloatingPointEnvironment, IsTheRunsAgainAfterAFault) {
  const ChildResult run = kRunTimeErrorProbe.Run({"fault-environment"});

  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_status, 208);
  EXPECT_EQ(run.output, kRunEnvironment);
}

TEST(EndSequence, NormalEndFlushesInOrderThenFinalisesInReverse) {
  const ChildResult run = kRunTimeErrorProbe.Run({"end-order"});

  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, "flush first\nflush second\nfinalise second\nfinalise first\n");
  EXPECT_EQ(run.error, "");
}

// Standard output and standard error share one pipe, so the order shows. Each
// end step runs x87 arithmetic, harmless only once the fault is cleared.
TEST(EndSequence, AfterAFaultTheReportComesFirstAndTheStepsRunFaultFree) {
  const ChildResult run = kRunTimeErrorProbe.Run({"fault-order"}, ErrorTarget::kSameAsOutput);

  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_status, 208);
  const std::string steps = "flush first\nflush second\nfinalise second\nfinalise first\n";
  ASSERT_GT(run.output.size(), steps.size()) << run.output;
  const std::string report_bytes = run.output.substr(0, run.output.size() - steps.size());
  EXPECT_EQ(run.output.substr(report_bytes.size()), steps);
  const auto report = ParseErrorReport(report_bytes);
  ASSERT_TRUE(report) << run.output;
  EXPECT_EQ(report->number, 208u);
}

// MXCSR unmasks the faults too: a double divided by zero on SSE.
TEST(FloatingPointFault, SseDivisionByZeroIsRunTimeError208) {
  const ChildResult run = kRunTimeErrorProbe.Run({"sse-fault"});

  ErrorReport report;
  ASSERT_TRUE(EndedWithRunTimeError(run, 208, &report));
  EXPECT_EQ(kRunTimeErrorProbe.FunctionAt(report.code_address), "(anonymous namespace)::Body()");
  ASSERT_EQ(report.call_addresses.size(), 1u) << run.error;
  EXPECT_EQ(kRunTimeErrorProbe.FunctionAt(report.call_addresses[0]), kNullFrameEntry);
}
}  // namespace
