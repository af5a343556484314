# Cross build for 64-bit ARM Linux with Debian's aarch64 cross compiler and
# the arm64 libraries of multiarch (libmpfr-dev:arm64). The test programs of
# this build run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)

find_program(CALC_QEMU_AARCH64 qemu-aarch64-static)
if(CALC_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CALC_QEMU_AARCH64})
endif()
