// run-time-error-probe MODE: the runtime's end sequence and its run-time
// errors under the program's own start-up.
//   not-open       a write on the closed standard output stream, then the I/O check
//   open-for-input the same on a stream open for input only
//   end-order      registers two flushes and two finalisers, then ends normally
//   fault-order    the same registrations, then an x87 fault: ComputeU(0, 0)
//   sse-fault      an SSE division by zero
//   line-not-open  a report line written on the closed standard output stream
//   environment    the floating-point environment at the body's start and at
//                  the end sequence's finalising
//   fault-environment  the environment at the finalising after ComputeU(0, 0)
// Each end step writes its name and LF to standard output; the environment is
// written as the x87 control word and MXCSR without its flags, "%04X %04X".

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "calc/compute_u.h"
#include "report/io_check.h"
#include "report/output_stream.h"
#include "report/report_line.h"
#include "runtime/end_sequence.h"
#include "runtime/start_up.h"
#include "tests/probes/io_faults.h"

namespace {

const char* mode = "";

// Starts with an x87 instruction: after a fault it would fault again if the
// fault's exception were still pending in the floating-point unit.
void Say(const char* text) {
  volatile long double operand = 3.0L;
  operand = operand * operand;
  (void)std::fwrite(text, 1, std::strlen(text), stdout);
  (void)std::fflush(stdout);
}

void FlushFirst() { Say("flush first\n"); }
void FlushSecond() { Say("flush second\n"); }
void FinaliseFirst() { Say("finalise first\n"); }
void FinaliseSecond() { Say("finalise second\n"); }

void RegisterEndSteps() {
  runtime::RegisterFlush(FlushFirst);
  runtime::RegisterFinaliser(FinaliseFirst);
  runtime::RegisterFlush(FlushSecond);
  runtime::RegisterFinaliser(FinaliseSecond);
}

void SayEnvironment() {
  std::uint16_t control_word = 0;
  std::uint32_t control_and_status = 0;
  asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(control_word), "=m"(control_and_status));
  constexpr std::uint32_t kExceptionFlags = 0x3F;
  char text[16];
  (void)std::snprintf(text, sizeof text, "%04X %04X\n", control_word,
                      static_cast<unsigned>(control_and_status & ~kExceptionFlags));
  Say(text);
}

// Not inlined: the error's code address is the return point in here.
[[gnu::noinline]] void WriteAndCheck() {
  report::StandardOutput().WriteText("x", 1);
  report::IoCheck();
}

volatile double divisor = 0.0;

void Body() {
  for (const probes::IoFault& fault : probes::kIoFaults) {
    if (std::strcmp(mode, fault.mode) == 0) {
      probes::PutInFaultState(fault, report::StandardOutput());
      WriteAndCheck();
    }
  }
  if (std::strcmp(mode, "end-order") == 0) {
    RegisterEndSteps();
  } else if (std::strcmp(mode, "fault-order") == 0) {
    RegisterEndSteps();
    calc::ComputeU(0.0, 0.0);
  } else if (std::strcmp(mode, "line-not-open") == 0) {
    report::StandardOutput().Close();
    report::WriteReportLine(report::StandardOutput(), {});
  } else if (std::strcmp(mode, "environment") == 0) {
    SayEnvironment();
    runtime::RegisterFinaliser(SayEnvironment);
  } else if (std::strcmp(mode, "fault-environment") == 0) {
    runtime::RegisterFinaliser(SayEnvironment);
    calc::ComputeU(0.0, 0.0);
  } else if (std::strcmp(mode, "sse-fault") == 0) {
    const double quotient = 1.0 / divisor;
    Say(quotient == 0.0 ? "zero\n" : "not zero\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fputs("usage: run-time-error-probe MODE\n", stderr);
    return 2;
  }
  mode = argv[1];
  runtime::RunProgram(Body);
}
