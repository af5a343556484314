#pragma once
// The run's floating-point environment on 64-bit IBM Z. The formula's
// arithmetic is the MPFR layer (calc/extended_mpfr.h), which tests for the
// faults after each operation: the hardware traps nothing. FPC 0: every IEEE
// exception mask off (no trap), every flag and the data-exception code clear,
// binary rounding to nearest, ties to even; Z has no flush-to-zero mode.

#include <cstdint>

namespace runtime {

inline constexpr std::uint32_t kZFloatingPointControl = 0;

inline void SetRunFloatingPointEnvironment() {
  asm volatile("sfpc %0" : : "d"(kZFloatingPointControl));
}

}  // namespace runtime
