#include "report/report_line.h"

#include <string_view>

#include "report/io_check.h"

namespace report {
namespace {

// "Дано" in Windows-1251, then " : x = ".
constexpr std::string_view kFirstLabel = "\xC4\xE0\xED\xEE : x = ";
constexpr std::string_view kSecondLabel = " , y = ";
constexpr std::string_view kThirdLabel = " , Q = ";
constexpr std::string_view kFourthLabel = " , Z = ";
constexpr std::string_view kFifthLabel = " , U = ";

constexpr int kInputDecimals = 1;
constexpr int kResultDecimals = 3;

}  // namespace

void WriteReportLine(OutputStream& out, const ReportValues& values) {
  out.WriteText(kFirstLabel, 0);
  IoCheck();
  out.WriteNumber(values.x, kInputDecimals, 0);
  IoCheck();
  out.WriteText(kSecondLabel, 0);
  IoCheck();
  out.WriteNumber(values.y, kInputDecimals, 0);
  IoCheck();
  out.WriteText(kThirdLabel, 0);
  IoCheck();
  out.WriteNumber(values.Q, kResultDecimals, 0);
  IoCheck();
  out.WriteText(kFourthLabel, 0);
  IoCheck();
  out.WriteNumber(values.Z, kResultDecimals, 0);
  IoCheck();
  out.WriteText(kFifthLabel, 0);
  IoCheck();
  out.WriteNumber(values.U, kResultDecimals, 0);
  IoCheck();
  out.EndLine();
  IoCheck();
}

}  // namespace report
