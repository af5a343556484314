#pragma once
// Inside the runtime: a recorded run-time error, the walk of the saved frame
// pointers behind its report, and the report itself.

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/platform.h"

namespace runtime {

struct RunTimeError {
  std::uint16_t number;
  std::uintptr_t code_address;
  std::uintptr_t frame;  // the frame pointer at the failure point
};

// The return addresses of the calls active at a failure point, innermost
// first.
struct CallChain {
  static constexpr std::size_t kMaxCalls = 9;
  std::array<std::uintptr_t, kMaxCalls> return_addresses{};
  std::size_t count = 0;
};

// Follows the saved frame pointers from `frame`: each frame holds the
// caller's saved frame pointer and, one word above it, the return address
// into the caller. The walk stops at a null return address, a null next frame,
// a next frame that is not above the current one, a frame outside `stack`, or
// after kMaxCalls addresses. It reads no memory outside `stack`.
CallChain WalkCallChain(std::uintptr_t frame, StackBounds stack);

// Writes the report of `error` to the error stream.
void WriteRunTimeErrorReport(const RunTimeError& error);

// Records `error` as pending and runs the end sequence: the report first, the
// exit status the error's number.
[[noreturn]] void EndRunAfterError(const RunTimeError& error);

}  // namespace runtime
