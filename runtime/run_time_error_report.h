#pragma once
// Inside the runtime: a recorded run-time error, the walk of the saved frame
// pointers behind its report, and the report itself.

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/frame_layout.h"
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

// Follows the chain of frames from `frame`, laid out as `layout` says (the
// processor's own is kFrameLayout): each frame links to its caller's frame
// and holds, or has its caller's frame hold, the return address into the
// caller. The walk stops at a null return address, a null next frame, a next
// frame that is not above the current one, a word to read outside `stack`,
// or after kMaxCalls addresses. It reads no memory outside `stack`.
CallChain WalkCallChain(std::uintptr_t frame, StackBounds stack, FrameLayout layout);

// Writes the report of `error` to the error stream.
void WriteRunTimeErrorReport(const RunTimeError& error);

// Records `error` as pending and runs the end sequence: the report first, the
// exit status the error's number.
[[noreturn]] void EndRunAfterError(const RunTimeError& error);

}  // namespace runtime
