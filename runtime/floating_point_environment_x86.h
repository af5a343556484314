#pragma once
// The run's floating-point environment on x86: 64-bit significand, rounding
// to nearest, and invalid operation, division by zero and overflow unmasked
// (faults) on the x87 and on SSE; denormal operand, underflow and inexact
// stay masked, flush-to-zero and denormals-are-zero off.

#include <cpuid.h>

#include <cstdint>

namespace runtime {

inline constexpr std::uint16_t kX87ControlWord = 0x1332;
inline constexpr std::uint32_t kSseControlAndStatus = 0x1900;

inline bool ProcessorHasSse() {
#if defined(__x86_64__) || defined(__SSE__)
  return true;
#else
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE) != 0;
#endif
}

// Resets the x87 (dropping any pending exception) and loads the run's control
// words.
inline void SetRunFloatingPointEnvironment() {
  const std::uint16_t control_word = kX87ControlWord;
  asm volatile("fninit\n\tfldcw %0" : : "m"(control_word));
  if (ProcessorHasSse()) {
    const std::uint32_t control_and_status = kSseControlAndStatus;
    asm volatile("ldmxcsr %0" : : "m"(control_and_status));
  }
}

}  // namespace runtime
