#pragma once
// The instructions of the entry with a null frame, calc_enter_with_null_frame,
// for each processor; each platform's start-up wraps them in its object
// format's symbol directives. The trampoline saves the caller's frame pointer,
// clears it and calls the body, so the body's prologue saves a null frame
// pointer and the frame walk of a run-time error report ends at the return
// address into the trampoline. At the call the stack keeps the alignment an
// ordinary call gives. Plain code, no unwind information: nothing unwinds
// through the program.

// x86-64: the body in rdi.
#define CALC_NULL_FRAME_ENTRY_X86_64 \
  "    pushq %rbp\n"                 \
  "    xorl %ebp, %ebp\n"            \
  "    call *%rdi\n"                 \
  "    popq %rbp\n"                  \
  "    ret\n"

// i386: the body on the stack; the extra 8 bytes keep the call 16-byte aligned.
#define CALC_NULL_FRAME_ENTRY_I386 \
  "    pushl %ebp\n"               \
  "    movl 8(%esp), %eax\n"       \
  "    xorl %ebp, %ebp\n"          \
  "    subl $8, %esp\n"            \
  "    call *%eax\n"               \
  "    addl $8, %esp\n"            \
  "    popl %ebp\n"                \
  "    ret\n"

// aarch64: the body in x0; the frame record the body's prologue stores is
// (x29, x30), a null x29 and the return address into the trampoline.
#define CALC_NULL_FRAME_ENTRY_AARCH64 \
  "    stp x29, x30, [sp, #-16]!\n"   \
  "    mov x29, xzr\n"                \
  "    blr x0\n"                      \
  "    ldp x29, x30, [sp], #16\n"     \
  "    ret\n"
