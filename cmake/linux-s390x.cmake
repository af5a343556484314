# Cross build for 64-bit IBM Z Linux (Debian's s390x, big-endian), with MPFR
# and GMP unpacked from Debian's packages (scripts/fetch-target-libraries s390x).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CALC_TARGET_TRIPLET s390x-linux-gnu)
set(CALC_TARGET_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
