#include "report/io_check.h"

#include <cstdint>

#include "report/output_stream.h"
#include "runtime/run_time_error.h"

namespace report {

// Not inlined: the run-time error names the point in the caller that the
// check returns to, and the caller's frame.
[[gnu::noinline]] void IoCheck() {
  const std::uint16_t code = TakePendingIoError();
  if (code == 0) return;
  runtime::RaiseAtReturnPoint(code);
}

}  // namespace report
