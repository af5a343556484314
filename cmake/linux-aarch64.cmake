# Cross build for 64-bit ARM Linux (Debian's arm64) with libmpfr-dev:arm64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
