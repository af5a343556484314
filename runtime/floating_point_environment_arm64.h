#pragma once
// The run's floating-point environment on 64-bit ARM. Without an extended
// format the formula's arithmetic is a layer of its own (calc/extended_mpfr.h)
// that tests for the faults after each operation: the hardware traps nothing.
// FPCR 0: round to nearest, ties to even, no flush-to-zero, no default NaN,
// every exception trap disabled; FPSR 0: no exception flag set.

#include <cstdint>

namespace runtime {

inline constexpr std::uint64_t kArm64ControlRegister = 0;

inline void SetRunFloatingPointEnvironment() {
  asm volatile("msr fpcr, %0\n\tmsr fpsr, xzr" : : "r"(kArm64ControlRegister));
}

}  // namespace runtime
