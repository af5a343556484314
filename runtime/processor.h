#pragma once
// The processor the runtime is built for, and what each of the runtime's
// processor-specific parts takes for it; the one place that tells processors
// apart, so that a new processor is one more block here:
//   CALC_FRAME_LAYOUT       how frames are chained, one of the layouts of
//                           runtime/frame_layout.h
//   CALC_NULL_FRAME_ENTRY   the instructions of the entry with a null frame,
//                           from runtime/null_frame_entry.h
//   CALC_LINUX_INSTRUCTION_POINTER, CALC_LINUX_FRAME_POINTER
//                           the members of a Linux signal's machine context
//                           (mcontext_t) that hold the faulting instruction and
//                           the frame the walk starts from
//   CALC_HAS_X87            1 where the run's arithmetic is the x87's, whose
//                           environment runtime/floating_point_environment_x86.h
//                           sets; 0 where it is the MPFR layer, which tests for
//                           the faults itself, and the hardware traps nothing
//   CALC_CLEAR_FLOATING_POINT_CONTROL
//                           without an x87: the operands of the asm statement
//                           that writes 0 to the floating-point control and
//                           status registers, which on each of these
//                           processors means rounding to nearest, ties to even,
//                           no flush-to-zero, every trap disabled and every
//                           flag clear

#if defined(__x86_64__)
#define CALC_FRAME_LAYOUT kFrameRecordAtFramePointer
#define CALC_NULL_FRAME_ENTRY CALC_NULL_FRAME_ENTRY_X86_64
#define CALC_LINUX_INSTRUCTION_POINTER gregs[REG_RIP]
#define CALC_LINUX_FRAME_POINTER gregs[REG_RBP]
#define CALC_HAS_X87 1

#elif defined(__i386__)
#define CALC_FRAME_LAYOUT kFrameRecordAtFramePointer
#define CALC_NULL_FRAME_ENTRY CALC_NULL_FRAME_ENTRY_I386
#define CALC_LINUX_INSTRUCTION_POINTER gregs[REG_EIP]
#define CALC_LINUX_FRAME_POINTER gregs[REG_EBP]
#define CALC_HAS_X87 1

#elif defined(__aarch64__)
#define CALC_FRAME_LAYOUT kFrameRecordAtFramePointer
#define CALC_NULL_FRAME_ENTRY CALC_NULL_FRAME_ENTRY_AARCH64
#define CALC_LINUX_INSTRUCTION_POINTER pc
#define CALC_LINUX_FRAME_POINTER regs[29]
#define CALC_HAS_X87 0
// FPCR (also no default NaN) and FPSR.
#define CALC_CLEAR_FLOATING_POINT_CONTROL "msr fpcr, %0\n\tmsr fpsr, xzr" : : "r"(std::uint64_t{0})

#elif defined(__arm__)
// 32-bit ARM with a VFP unit, built in ARM mode: fp is r11.
#define CALC_FRAME_LAYOUT kArmFrameRecord
#define CALC_NULL_FRAME_ENTRY CALC_NULL_FRAME_ENTRY_ARM
#define CALC_LINUX_INSTRUCTION_POINTER arm_pc
#define CALC_LINUX_FRAME_POINTER arm_fp
#define CALC_HAS_X87 0
// FPSCR (also no default NaN).
#define CALC_CLEAR_FLOATING_POINT_CONTROL "vmsr fpscr, %0" : : "r"(std::uint32_t{0})

#elif defined(__powerpc64__) && defined(_CALL_ELF) && _CALL_ELF == 2
// 64-bit POWER, ELFv2. gp_regs[32] is the next instruction address (PT_NIP),
// gp_regs[1] the back chain's r1.
#define CALC_FRAME_LAYOUT kPowerBackChain
#define CALC_NULL_FRAME_ENTRY CALC_NULL_FRAME_ENTRY_POWER64
#define CALC_LINUX_INSTRUCTION_POINTER gp_regs[32]
#define CALC_LINUX_FRAME_POINTER gp_regs[1]
#define CALC_HAS_X87 0
// FPSCR, IEEE mode (no non-IEEE flush of tiny results). mtfsf takes it from
// the low word of a floating-point register; the 0xff mask writes all of it.
#define CALC_CLEAR_FLOATING_POINT_CONTROL "mtfsf 0xff, %0" : : "d"(0.0)

#elif defined(__riscv) && __riscv_xlen == 64
// 64-bit RISC-V: no floating-point traps and no flush-to-zero mode at all.
#define CALC_FRAME_LAYOUT kRiscVFrameRecord
#define CALC_NULL_FRAME_ENTRY CALC_NULL_FRAME_ENTRY_RISCV64
#define CALC_LINUX_INSTRUCTION_POINTER __gregs[REG_PC]
#define CALC_LINUX_FRAME_POINTER __gregs[REG_S0]
#define CALC_HAS_X87 0
// fcsr: frm 000 and the accrued flags.
#define CALC_CLEAR_FLOATING_POINT_CONTROL "csrw fcsr, zero"

#elif defined(__s390x__)
// 64-bit IBM Z, built with a back chain (-mbackchain). The PSW's address, and
// r15, whose frame starts the back chain.
#define CALC_FRAME_LAYOUT kZBackChain
#define CALC_NULL_FRAME_ENTRY CALC_NULL_FRAME_ENTRY_S390X
#define CALC_LINUX_INSTRUCTION_POINTER psw.addr
#define CALC_LINUX_FRAME_POINTER gregs[15]
#define CALC_HAS_X87 0
// FPC: the IEEE masks, the flags and the data-exception code, binary
// rounding; Z has no flush-to-zero mode.
#define CALC_CLEAR_FLOATING_POINT_CONTROL "sfpc %0" : : "d"(std::uint32_t{0})

#else
#error "runtime/processor.h knows nothing of this processor"
#endif
