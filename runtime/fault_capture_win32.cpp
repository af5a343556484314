// Floating-point faults on Win32: a top-level structured exception filter on
// the faulting thread. The C runtime installs its own filter during its
// start-up; ours replaces it before the program's body runs.

#include <windows.h>

#include <cstdint>

#include "runtime/platform.h"
#include "runtime/run_time_error.h"

namespace runtime::platform {
namespace {

// Only the faults the floating-point environment traps become run-time
// errors; every other exception takes the system's default path.
LONG WINAPI FloatingPointFilter(EXCEPTION_POINTERS* exception) {
  std::uint16_t number = 0;
  switch (exception->ExceptionRecord->ExceptionCode) {
    case STATUS_FLOAT_INVALID_OPERATION:
      number = kErrorInvalidFloatingPointOperation;
      break;
    case STATUS_FLOAT_DIVIDE_BY_ZERO:
      number = kErrorDivisionByZero;
      break;
    case STATUS_FLOAT_OVERFLOW:
      number = kErrorFloatingPointOverflow;
      break;
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
  // For an x87 fault Eip is the floating-point instruction that took it, the
  // one after the instruction that caused it.
  const CONTEXT& context = *exception->ContextRecord;
  FloatingPointFault(number, context.Eip, context.Ebp);
}

}  // namespace

void InstallFaultCapture() { SetUnhandledExceptionFilter(FloatingPointFilter); }

}  // namespace runtime::platform
