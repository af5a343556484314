# Cross build for 32-bit x86 Windows with a mingw-w64 toolchain: Debian's by
# default; another one's compilers by their names (-DCMAKE_CXX_COMPILER=...).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix CACHE STRING "C compiler")
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix CACHE STRING "C++ compiler")
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres CACHE STRING "Resource compiler")
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The test programs of this build run under wine.
find_program(CALC_WINE_EMULATOR wine)
if(CALC_WINE_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CALC_WINE_EMULATOR})
endif()
