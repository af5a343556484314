# Cross build for 64-bit little-endian POWER Linux (Debian's ppc64el) with
# libmpfr-dev:ppc64el.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CALC_TARGET_TRIPLET powerpc64le-linux-gnu)
set(CALC_TARGET_QEMU qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
