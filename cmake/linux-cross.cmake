# What every cross build for a Linux processor shares, included by its
# toolchain file after it names the processor (CMAKE_SYSTEM_PROCESSOR). The
# rest comes from the processor's line in processors.txt: the GNU triplet of
# Debian's cross compiler (CALC_TARGET_TRIPLET), the qemu-user program that
# runs its test programs (CALC_TARGET_QEMU), and where its libraries are.
#
# The target's libraries come from multiarch (libmpfr-dev:<arch>), or, where
# multiarch cannot install them, from Debian's packages unpacked under
# build/deps/<arch> by scripts/fetch-target-libraries: CALC_TARGET_LIBRARY_ROOT.
include(${CMAKE_CURRENT_LIST_DIR}/processors.cmake)
calc_processor_named(calc_target ${CMAKE_SYSTEM_PROCESSOR})
if(NOT calc_target)
  message(FATAL_ERROR "No line of ${CALC_PROCESSOR_LIST} is for the processor ${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CALC_TARGET_TRIPLET ${CALC_PROCESSOR_${calc_target}_TRIPLET})
set(CALC_TARGET_QEMU ${CALC_PROCESSOR_${calc_target}_RUNNER})
if(NOT CALC_PROCESSOR_${calc_target}_LIBRARIES STREQUAL "multiarch")
  cmake_path(SET calc_fetched_libraries NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../build/deps/${calc_target})
  set(CALC_TARGET_LIBRARY_ROOT ${calc_fetched_libraries} CACHE PATH
    "Root of the target's MPFR and GMP unpacked by scripts/fetch-target-libraries")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CALC_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CALC_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CALC_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${CALC_TARGET_TRIPLET} ${CALC_TARGET_LIBRARY_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
# try_compile projects read the toolchain file again: they see the same root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CALC_TARGET_LIBRARY_ROOT)

find_program(CALC_TARGET_QEMU_PROGRAM ${CALC_TARGET_QEMU})
if(CALC_TARGET_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CALC_TARGET_QEMU_PROGRAM})
endif()

# Libraries unpacked outside multiarch: Debian keeps gmp.h under the
# triplet's own include folder, which the compiler knows in its system root,
# not in the unpacked one. Nor is the target's C library installed for qemu
# to load a dynamic program with: every program and suite is linked
# statically, not only the program and its probes.
if(CALC_TARGET_LIBRARY_ROOT)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
    ${CALC_TARGET_LIBRARY_ROOT}/usr/include/${CALC_TARGET_TRIPLET}
    ${CALC_TARGET_LIBRARY_ROOT}/usr/include)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()
