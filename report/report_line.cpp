#include "report/report_line.h"

#include <string_view>

#include "report/io_check.h"

namespace report {
namespace {

// A label and the number written behind it.
struct Field {
  std::string_view label;
  double ReportValues::*value;
  int decimals;
};

// Every field's width: no blanks in front.
constexpr int kFieldWidth = 0;
constexpr int kInputDecimals = 1;
constexpr int kResultDecimals = 3;

// In the order they stand in the line: Q before Z.
constexpr Field kFields[] = {
    // "Дано" in Windows-1251, then " : x = ".
    {"\xC4\xE0\xED\xEE : x = ", &ReportValues::x, kInputDecimals},
    {" , y = ", &ReportValues::y, kInputDecimals},
    {" , Q = ", &ReportValues::Q, kResultDecimals},
    {" , Z = ", &ReportValues::Z, kResultDecimals},
    {" , U = ", &ReportValues::U, kResultDecimals},
};

}  // namespace

void WriteReportLine(OutputStream& out, const ReportValues& values) {
  for (const Field& field : kFields) {
    out.WriteText(field.label, kFieldWidth);
    IoCheck();
    out.WriteNumber(values.*field.value, field.decimals, kFieldWidth);
    IoCheck();
  }
  out.EndLine();
  IoCheck();
}

}  // namespace report
