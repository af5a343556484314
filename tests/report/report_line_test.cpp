/*
 * Writes known report values through WriteReportLine and checks that each line reaches the sink as
 * the expected bytes in a single transfer.
 */
#include "report/report_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_sink.h"
#include "tests/support/expected_report.h"

namespace {

struct LineCase {
  report::ReportValues values;
  std::string bytes;
};

// The driver's two cases with the values the formula leaves for them.
const LineCase kLines[] = {
    {{.x = 1.5, .y = 2.2, .Q = 1.2668629615046856, .Z = 2.033241275211179, .U = 3.7},
     expected::kLineBytes1},
    {{.x = 2.6,
      .y = 0.2,
      .Q = 0.8303747425960853,
      .Z = 0.5725618302516685,
      .U = 2.8000000000000003},
     expected::kLineBytes2},
};

TEST(ReportLine, EachLineIsItsBytesInOneTransfer) {
  report::TakePendingIoError();
  for (const LineCase& line : kLines) {
    RecordingSink sink;
    report::OutputStream stream;
    stream.OpenForOutput(sink);
    report::WriteReportLine(stream, line.values);
    // An assertion, not an expectation, because the checks below index the first transfer.
    ASSERT_EQ(sink.transfers.size(), 1u);
    EXPECT_EQ(sink.transfers[0], line.bytes);
    // Sixty bytes of text and the CR LF, well under one buffer of 256.
    EXPECT_EQ(sink.transfers[0].size(), 62u);
  }
}

}  // namespace
