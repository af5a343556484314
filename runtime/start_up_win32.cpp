// Process-level services of the Win32 runtime: the entry with a null frame,
// the process exit and the main thread's stack bounds.

#include <windows.h>

#include "runtime/platform.h"

// The trampoline pushes the caller's frame pointer, clears it and calls the
// body, so the body's prologue saves a null frame pointer and the frame walk
// of a run-time error report ends at the return address into the trampoline.
// The extra 8 bytes keep the stack at the alignment the body would see after
// an ordinary call.
extern "C" void EnterWithNullFrame(void (*body)()) asm("calc_enter_with_null_frame");

asm(R"(
  .text
  .globl calc_enter_with_null_frame
  .def calc_enter_with_null_frame; .scl 2; .type 32; .endef
calc_enter_with_null_frame:
  pushl %ebp
  movl 8(%esp), %eax
  xorl %ebp, %ebp
  subl $8, %esp
  call *%eax
  addl $8, %esp
  popl %ebp
  ret
)");

namespace runtime::platform {

void CallWithNullFrame(void (*body)()) { EnterWithNullFrame(body); }

void EndProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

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
