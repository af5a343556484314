#pragma once
// One report line: five labels, five numbers and the line end.

#include "report/output_stream.h"

namespace report {

struct ReportValues {
  double x;
  double y;
  double Q;
  double Z;
  double U;
};

// The eleven writes of the line, each followed by the I/O check.
void WriteReportLine(OutputStream& out, const ReportValues& values);

}  // namespace report
