/*
 * Runs the program's body between the runtime's set-up steps and its end.
 */
#include "runtime/start_up.h"

#include "runtime/end_sequence.h"
#include "runtime/floating_point_environment.h"
#include "runtime/platform.h"

namespace runtime {

// EndRun must not return, because RunProgram is declared [[noreturn]].
void RunProgram(void (*body)()) {
  platform::InstallFaultCapture();
  SetRunFloatingPointEnvironment();
  platform::CallWithNullFrame(body);
  EndRun();
}

}  // namespace runtime
