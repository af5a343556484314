#pragma once
// The run's floating-point environment, set at start-up and again after a
// fault, by SetRunFloatingPointEnvironment(): 64-bit significand where the
// processor has an extended format, rounding to nearest, ties to even, and
// invalid operation, division by zero and overflow as faults; denormal
// operand, underflow and inexact silent, flush-to-zero off.

#include "runtime/processor.h"

#if CALC_HAS_X87
#include "runtime/floating_point_environment_x86.h"
#else
#include <cstdint>

namespace runtime {

// Without an extended format the formula's arithmetic is the MPFR layer
// (calc/extended_mpfr.h), which tests for the faults after each operation, so
// the hardware traps nothing: its control and status registers all 0
// (runtime/processor.h says what that means on each processor).
inline void SetRunFloatingPointEnvironment() { asm volatile(CALC_CLEAR_FLOATING_POINT_CONTROL); }

}  // namespace runtime
#endif
