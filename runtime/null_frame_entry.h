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

// 32-bit ARM, ARM mode: the body in r0; the frame the body's prologue pushes
// is (fp, lr), a null fp and the return address into the trampoline. Two
// words keep the stack 8-byte aligned.
#define CALC_NULL_FRAME_ENTRY_ARM \
  "    push {fp, lr}\n"           \
  "    mov fp, #0\n"              \
  "    blx r0\n"                  \
  "    pop {fp, pc}\n"

// 64-bit POWER, ELFv2: the body in r3. A minimal frame whose back chain is
// null: the body saves its LR into this frame, and the walk ends there. The
// body is called through r12 as the ABI asks, and the TOC pointer is saved
// around the call.
#define CALC_NULL_FRAME_ENTRY_POWER64 \
  "    mflr 0\n"                      \
  "    std 0, 16(1)\n"                \
  "    stdu 1, -32(1)\n"              \
  "    li 0, 0\n"                     \
  "    std 0, 0(1)\n"                 \
  "    std 2, 24(1)\n"                \
  "    mr 12, 3\n"                    \
  "    mtctr 12\n"                    \
  "    bctrl\n"                       \
  "    ld 2, 24(1)\n"                 \
  "    addi 1, 1, 32\n"               \
  "    ld 0, 16(1)\n"                 \
  "    mtlr 0\n"                      \
  "    blr\n"

// 64-bit RISC-V: the body in a0; the record the body's prologue stores below
// its s0 is (s0, ra), a null s0 and the return address into the trampoline.
#define CALC_NULL_FRAME_ENTRY_RISCV64 \
  "    addi sp, sp, -16\n"            \
  "    sd ra, 8(sp)\n"                \
  "    sd s0, 0(sp)\n"                \
  "    li s0, 0\n"                    \
  "    jalr a0\n"                     \
  "    ld ra, 8(sp)\n"                \
  "    ld s0, 0(sp)\n"                \
  "    addi sp, sp, 16\n"             \
  "    ret\n"

// 64-bit IBM Z: the body in r2. The caller's registers saved in its save
// area, then a 160-byte frame whose back chain is null: the body saves its
// r14 into this frame's save area, and the walk ends there.
#define CALC_NULL_FRAME_ENTRY_S390X \
  "    stmg %r11, %r15, 88(%r15)\n" \
  "    aghi %r15, -160\n"           \
  "    xc 0(8, %r15), 0(%r15)\n"    \
  "    lghi %r11, 0\n"              \
  "    basr %r14, %r2\n"            \
  "    lmg %r11, %r15, 248(%r15)\n" \
  "    br %r14\n"
