# Cross build for 64-bit ARM Linux (Debian's arm64) with libmpfr-dev:arm64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CALC_TARGET_TRIPLET aarch64-linux-gnu)
set(CALC_TARGET_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
