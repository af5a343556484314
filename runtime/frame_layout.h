#pragma once
// Where each processor's calling convention keeps, for a function's frame,
// the link to its caller's frame and the return address into the caller: the
// run-time error report walks these. A frame is named by the value of the
// register the convention links frames by (the frame pointer, or the stack
// pointer where frames are chained from it). Offsets are in words, so that
// one layout holds for any word size.
//
// Two shapes:
//  - a frame record: the caller's frame and the return address side by side,
//    at a fixed place from the frame pointer (x86, ARM, RISC-V);
//  - a back chain: the caller's frame at the frame's own address, and the
//    return address saved by the callee in its caller's frame (POWER, IBM Z).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/processor.h"

namespace runtime {

struct FrameLayout {
  std::ptrdiff_t caller_frame_at;    // from the frame
  std::ptrdiff_t return_address_at;  // from the frame, or from the caller's
  bool return_address_in_caller_frame;
  // gcc's __builtin_frame_address(0) is the stack pointer at entry, which is
  // the caller's frame itself, rather than the function's own frame.
  bool frame_address_is_callers = false;
};

// x86 and 64-bit ARM: the frame pointer points at (caller's frame pointer,
// return address).
inline constexpr FrameLayout kFrameRecordAtFramePointer{0, 1, false};
// 32-bit ARM in ARM mode (gcc with a frame pointer): fp points at the saved
// lr, the caller's fp just below it.
inline constexpr FrameLayout kArmFrameRecord{-1, 0, false};
// RISC-V: s0 is the stack pointer at entry; ra lies just below it, the
// caller's s0 below that.
inline constexpr FrameLayout kRiscVFrameRecord{-2, -1, false};
// 64-bit POWER, ELFv2: the back chain at r1, the callee's saved LR in the
// caller's frame at r1 + 16 bytes.
inline constexpr FrameLayout kPowerBackChain{0, 2, true};
// IBM Z with -mbackchain: the back chain at r15, the callee's saved r14 in the
// caller's register save area at r15 + 112 bytes.
inline constexpr FrameLayout kZBackChain{0, 14, true, true};

// This processor's (runtime/processor.h).
inline constexpr FrameLayout kFrameLayout = CALC_FRAME_LAYOUT;

// The frame of the function that called the one whose
// __builtin_frame_address(0) is `frame_address`.
inline std::uintptr_t CallersFrame(const void* frame_address) {
  if constexpr (kFrameLayout.frame_address_is_callers) {
    return reinterpret_cast<std::uintptr_t>(frame_address);
  }
  std::uintptr_t caller = 0;
  std::memcpy(&caller,
              static_cast<const std::uintptr_t*>(frame_address) + kFrameLayout.caller_frame_at,
              sizeof caller);
  return caller;
}

}  // namespace runtime
