#pragma once
// What each platform gives the portable runtime. Every declaration in
// runtime::platform has one implementation per platform, in the files named
// for it:
//   start_up_<platform>.cpp       CallWithNullFrame, EndProcess, ThreadStackBounds,
//                                 LoadBias
//   fault_capture_<platform>.cpp  InstallFaultCapture
//   standard_error_<platform>.cpp WriteStandardError
// The platform code calls back into the portable runtime only through
// FloatingPointFault (runtime/run_time_error.h).

#include <cstddef>
#include <cstdint>

namespace runtime {

// The calling thread's stack, the addresses in [lowest, highest). The frame
// walk of the run-time error report reads no memory outside it.
struct StackBounds {
  std::uintptr_t lowest;
  std::uintptr_t highest;
};

namespace platform {

// Installs the capture that turns the processor's floating-point faults into
// a FloatingPointFault call on the faulting thread: invalid operation 207,
// division by zero 208, overflow 205, with the faulting instruction's address
// and the frame pointer at the fault. Called once by start-up, before the
// program's body runs; stays in place for the whole run. On Linux the
// capture is the SIGFPE row of the program's signal table, set here whole.
void InstallFaultCapture();

// Writes every byte to standard error, whatever it leads to (a terminal or
// console, a file, a pipe). Failures are ignored: a closed handle, a full
// disk or a pipe without a reader neither stop nor kill the process. Safe to
// call from the fault capture.
void WriteStandardError(const char* bytes, std::size_t length);

// Ends the process at once with `status`; nothing else runs. Safe to call
// from the fault capture.
[[noreturn]] void EndProcess(int status);

// The bounds of the calling thread's stack. Called only while a run-time
// error report is written, possibly from the fault capture: no allocation,
// no locks, nothing that could fault.
StackBounds ThreadStackBounds();

// How far the executable lies from the addresses it was linked at: 0 for
// one loaded at its fixed base, its load address for a position-independent
// one (linked at 0). The run-time error report takes it off every code
// address, so that the addresses name the executable's own instructions
// (addr2line, objdump) wherever it was loaded. Safe to call from the fault
// capture.
std::uintptr_t LoadBias();

// Calls `body` with a null saved frame pointer: the saved frame pointer that
// `body`'s prologue pushes is null and its return address lies in this
// function, so a frame walk from inside `body` ends with that address.
void CallWithNullFrame(void (*body)());

}  // namespace platform

}  // namespace runtime
