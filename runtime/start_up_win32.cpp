// Process-level services of the Win32 runtime: the entry with a null frame,
// the process exit and the main thread's stack bounds.

#include <windows.h>

#include "runtime/null_frame_entry.h"
#include "runtime/platform.h"
#include "runtime/processor.h"

extern "C" void EnterWithNullFrame(void (*body)()) asm("calc_enter_with_null_frame");

asm("  .text\n"
    "  .globl calc_enter_with_null_frame\n"
    "  .def calc_enter_with_null_frame; .scl 2; .type 32; .endef\n"
    "calc_enter_with_null_frame:\n" CALC_NULL_FRAME_ENTRY);

namespace runtime::platform {

void CallWithNullFrame(void (*body)()) { EnterWithNullFrame(body); }

void EndProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

// Linked without a dynamic base: always loaded where it was linked.
std::uintptr_t LoadBias() { return 0; }

// The thread information block at the start of the thread's environment
// block records the stack's current low end and its base. Its Self field,
// read through the fs segment, is the block's own address (NtCurrentTeb does
// the same, but g++ 12 takes its segment read for an out-of-bounds access).
StackBounds ThreadStackBounds() {
  const NT_TIB* tib = nullptr;
  asm("movl %%fs:%c1, %0" : "=r"(tib) : "i"(offsetof(NT_TIB, Self)));
  return {.lowest = reinterpret_cast<std::uintptr_t>(tib->StackLimit),
          .highest = reinterpret_cast<std::uintptr_t>(tib->StackBase)};
}

}  // namespace runtime::platform
