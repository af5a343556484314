#pragma once
// Run-time errors: a number, a code address and a stack frame. Recording one
// ends the run at once through the end sequence, with the number as status.

#include <cstdint>

#include "runtime/frame_layout.h"

namespace runtime {

inline constexpr std::uint16_t kErrorFileNotOpen = 103;
inline constexpr std::uint16_t kErrorFileNotOpenForOutput = 105;
inline constexpr std::uint16_t kErrorFloatingPointOverflow = 205;
inline constexpr std::uint16_t kErrorInvalidFloatingPointOperation = 207;
inline constexpr std::uint16_t kErrorDivisionByZero = 208;

[[noreturn]] void RaiseRunTimeError(std::uint16_t number, std::uintptr_t code_address,
                                    std::uintptr_t frame);

// The one path of a floating-point fault, called by the platform's fault
// capture and by an extended arithmetic's own tests: resets the
// floating-point unit to its start-up state, then records the run-time error,
// which runs the end sequence and ends the process.
[[noreturn]] void FloatingPointFault(std::uint16_t number, std::uintptr_t code_address,
                                     std::uintptr_t frame);

// Raises run-time error `number` on behalf of an out-of-line check: at the
// point in the check's caller that the check returns to, with the caller's
// frame, so that the report names the call of the check and its walk starts
// in the caller. `raise` is RaiseRunTimeError, or FloatingPointFault for an
// arithmetic's own tests. Always inlined, so that the builtins read the frame
// of the check; the check itself must stay out of line ([[gnu::noinline]]).
template <auto raise = RaiseRunTimeError>
[[noreturn, gnu::always_inline]] inline void RaiseAtReturnPoint(std::uint16_t number) {
  const auto return_point = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  raise(number, return_point, CallersFrame(__builtin_frame_address(0)));
  __builtin_unreachable();
}

}  // namespace runtime
