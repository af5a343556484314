# Cross build for 64-bit IBM Z Linux (Debian's s390x, big-endian), with MPFR
# and GMP unpacked from Debian's packages (scripts/fetch-target-libraries s390x).
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
