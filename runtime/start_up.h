#pragma once
// Process start-up: the floating-point environment and the fault capture are
// in force before the program's body runs; its end runs the one end sequence.

namespace runtime {

// Starts the runtime, runs `body` entered with a null saved frame pointer (the
// run-time error report's frame walk ends at it), then ends the run normally.
[[noreturn]] void RunProgram(void (*body)());

}  // namespace runtime
