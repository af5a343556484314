#include <signal.h>
#include <ucontext.h>

#include <cstdint>

#include "runtime/platform.h"
#include "runtime/processor.h"
#include "runtime/run_time_error.h"
#include "runtime/signals_linux.h"

namespace runtime::platform {
namespace {

// The faulting instruction and the frame the walk starts from, where this
// processor's machine context keeps them (runtime/processor.h). Only the x87
// traps; elsewhere the arithmetic tests for its own faults, and the capture
// reads the context all the same.
std::uintptr_t InstructionPointer(const mcontext_t& machine) {
  return static_cast<std::uintptr_t>(machine.CALC_LINUX_INSTRUCTION_POINTER);
}
std::uintptr_t FramePointer(const mcontext_t& machine) {
  return static_cast<std::uintptr_t>(machine.CALC_LINUX_FRAME_POINTER);
}

// Runs on the faulting thread's own stack. For the run's own faults it
// never returns: the end sequence runs from here.
void OnFloatingPointSignal(int signal_number, siginfo_t* info, void* context) {
  std::uint16_t number = 0;
  switch (info->si_code) {
    case FPE_FLTINV:
      number = kErrorInvalidFloatingPointOperation;
      break;
    case FPE_FLTDIV:
      number = kErrorDivisionByZero;
      break;
    case FPE_FLTOVF:
      number = kErrorFloatingPointOverflow;
      break;
    default:
      // Not one of the run's floating-point faults (an integer division, a
      // signal sent by another process): the signal table's way out, or no
      // effect where the parent left SIGFPE ignored or blocked.
      if (!SentAndLeftAlone(signal_number, *info)) EndBySignal(signal_number);
      return;
  }
  const mcontext_t& machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
  FloatingPointFault(number, InstructionPointer(machine), FramePointer(machine));
}

}  // namespace

// The capture is the SIGFPE row of the program's one signal table.
void InstallFaultCapture() { InstallSignalTable(OnFloatingPointSignal); }

}  // namespace runtime::platform
