# Cross build for 32-bit ARM Linux with a floating-point unit (Debian's armhf)
# with libmpfr-dev:armhf.
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
