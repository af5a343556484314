#pragma once
// The run's floating-point environment on 64-bit POWER. The formula's
// arithmetic is the MPFR layer (calc/extended_mpfr.h), which tests for the
// faults after each operation: the hardware traps nothing. FPSCR 0: round to
// nearest, ties to even, IEEE mode (no non-IEEE flush of tiny results), every
// exception enable bit off and every exception flag clear.

namespace runtime {

inline constexpr double kPowerStatusAndControlImage = 0.0;

inline void SetRunFloatingPointEnvironment() {
  // mtfsf takes the new FPSCR from the low word of a floating-point register;
  // the 0xff mask writes all of it.
  asm volatile("mtfsf 0xff, %0" : : "d"(kPowerStatusAndControlImage));
}

}  // namespace runtime
