/*
 * Computes U for two fixed input pairs and writes each result as a report line to standard output,
 * whose sink hands the bytes to the console.
 */
#include "report/driver.h"

#include <string_view>

#include "calc/compute_u.h"
#include "console/console.h"
#include "report/output_stream.h"
#include "report/report_line.h"
#include "runtime/end_sequence.h"

namespace report {
namespace {

// The driver's inputs and result; Z and Q belong to the formula.
double x;
double y;
double U;

class ConsoleSink final : public TransferSink {
 public:
  void Transfer(std::string_view bytes) override { console::Transfer(bytes); }
};

// Static storage keeps the sink alive after RunReport returns, for a flush that comes later.
constinit ConsoleSink console_sink;

void FlushStandardOutput() { StandardOutput().Flush(); }

void RunCase(double case_x, double case_y) {
  x = case_x;
  y = case_y;
  U = calc::ComputeU(x, y);
  WriteReportLine(StandardOutput(), {.x = x, .y = y, .Q = calc::Q, .Z = calc::Z, .U = U});
}

}  // namespace

void RunReport() {
  console::StartUp();
  StandardOutput().OpenForOutput(console_sink);
  // RunReport makes no flush call itself, so output still buffered when it returns relies on this
  // registration.
  runtime::RegisterFlush(FlushStandardOutput);
  console::ClearWindow();
  RunCase(1.5, 2.2);
  RunCase(2.6, 0.2);
}

}  // namespace report
