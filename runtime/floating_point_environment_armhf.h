#pragma once
// The run's floating-point environment on 32-bit ARM with a VFP unit. As on
// 64-bit ARM the formula's arithmetic is the MPFR layer (calc/extended_mpfr.h),
// which tests for the faults after each operation: the hardware traps nothing.
// FPSCR 0: round to nearest, ties to even, no flush-to-zero, no default NaN,
// every exception trap disabled and every exception flag clear.

#include <cstdint>

namespace runtime {

inline constexpr std::uint32_t kArmStatusAndControlRegister = 0;

inline void SetRunFloatingPointEnvironment() {
  asm volatile("vmsr fpscr, %0" : : "r"(kArmStatusAndControlRegister));
}

}  // namespace runtime
