#pragma once
// The run's floating-point environment, set at start-up and again after a
// fault, by SetRunFloatingPointEnvironment(): 64-bit significand where the
// processor has an extended format, rounding to nearest, ties to even, and
// invalid operation, division by zero and overflow as faults; denormal
// operand, underflow and inexact silent, flush-to-zero off. One file per
// processor architecture.

#if defined(__aarch64__)
#include "runtime/floating_point_environment_arm64.h"
#elif defined(__arm__)
#include "runtime/floating_point_environment_armhf.h"
#elif defined(__powerpc64__)
#include "runtime/floating_point_environment_ppc64el.h"
#elif defined(__riscv)
#include "runtime/floating_point_environment_riscv64.h"
#elif defined(__s390x__)
#include "runtime/floating_point_environment_s390x.h"
#else
#include "runtime/floating_point_environment_x86.h"
#endif
