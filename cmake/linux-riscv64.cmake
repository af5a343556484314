# Cross build for 64-bit RISC-V Linux (Debian's riscv64), with MPFR and GMP
# unpacked from Debian's packages (scripts/fetch-target-libraries riscv64).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CALC_TARGET_TRIPLET riscv64-linux-gnu)
set(CALC_TARGET_QEMU qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
