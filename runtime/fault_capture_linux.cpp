#include <signal.h>
#include <ucontext.h>

#include <cstdint>

#include "runtime/platform.h"
#include "runtime/run_time_error.h"
#include "runtime/signals_linux.h"

namespace runtime::platform {
namespace {

// The faulting instruction and the frame pointer, from the machine context.
#if defined(__x86_64__)
std::uintptr_t InstructionPointer(const mcontext_t& machine) {
  return static_cast<std::uintptr_t>(machine.gregs[REG_RIP]);
}
std::uintptr_t FramePointer(const mcontext_t& machine) {
  return static_cast<std::uintptr_t>(machine.gregs[REG_RBP]);
}
#elif defined(__i386__)
std::uintptr_t InstructionPointer(const mcontext_t& machine) {
  return static_cast<std::uintptr_t>(machine.gregs[REG_EIP]);
}
std::uintptr_t FramePointer(const mcontext_t& machine) {
  return static_cast<std::uintptr_t>(machine.gregs[REG_EBP]);
}
#elif defined(__aarch64__)
// No floating-point trap is enabled on 64-bit ARM (the extended arithmetic
// tests for its own faults); the capture reads the context all the same.
std::uintptr_t InstructionPointer(const mcontext_t& machine) { return machine.pc; }
std::uintptr_t FramePointer(const mcontext_t& machine) { return machine.regs[29]; }
// Nor on the other processors without an extended format; the frame is the
// register the frame walk starts from (runtime/frame_layout.h).
#elif defined(__arm__)
std::uintptr_t InstructionPointer(const mcontext_t& machine) { return machine.arm_pc; }
std::uintptr_t FramePointer(const mcontext_t& machine) { return machine.arm_fp; }
#elif defined(__powerpc64__)
// gp_regs[32] is the next instruction address (PT_NIP), gp_regs[1] the back chain's r1.
std::uintptr_t InstructionPointer(const mcontext_t& machine) { return machine.gp_regs[32]; }
std::uintptr_t FramePointer(const mcontext_t& machine) { return machine.gp_regs[1]; }
#elif defined(__riscv)
std::uintptr_t InstructionPointer(const mcontext_t& machine) { return machine.__gregs[REG_PC]; }
std::uintptr_t FramePointer(const mcontext_t& machine) { return machine.__gregs[REG_S0]; }
#elif defined(__s390x__)
// The PSW's address; r15, whose frame starts the back chain.
std::uintptr_t InstructionPointer(const mcontext_t& machine) { return machine.psw.addr; }
std::uintptr_t FramePointer(const mcontext_t& machine) { return machine.gregs[15]; }
#endif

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
