#pragma once
// The run's floating-point environment on 64-bit RISC-V. The formula's
// arithmetic is the MPFR layer (calc/extended_mpfr.h), which tests for the
// faults after each operation; RISC-V has no floating-point traps and no
// flush-to-zero mode. fcsr 0: round to nearest, ties to even (frm 000), every
// accrued exception flag clear.

namespace runtime {

inline void SetRunFloatingPointEnvironment() { asm volatile("csrw fcsr, zero"); }

}  // namespace runtime
