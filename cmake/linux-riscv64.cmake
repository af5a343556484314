# Cross build for 64-bit RISC-V Linux (Debian's riscv64), with MPFR and GMP
# unpacked from Debian's packages (scripts/fetch-target-libraries riscv64).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
