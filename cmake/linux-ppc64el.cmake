# Cross build for 64-bit little-endian POWER Linux (Debian's ppc64el) with
# libmpfr-dev:ppc64el.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
