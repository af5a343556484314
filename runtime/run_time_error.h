#pragma once
// Run-time errors: a number, a code address and a stack frame. Recording one
// ends the run at once through the end sequence, with the number as status.

#include <cstdint>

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

}  // namespace runtime
