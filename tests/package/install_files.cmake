# `cmake --install` of a whole build, tests and probes included, into a fresh
# prefix installs the program, its README and its licence, and nothing else;
# with the MPFR layer (EXTENDED_LAYER mpfr) also the notice of the GNU MPFR and
# GMP that the program embeds.
# Usage: cmake -DBUILD_DIR=... -DPREFIX=... -DEXTENDED_LAYER=x87|mpfr -P install_files.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --strip
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected bin/calc-report share/doc/calc-report/LICENSE)
if(EXTENDED_LAYER STREQUAL "mpfr")
  list(APPEND expected share/doc/calc-report/NOTICE)
endif()
list(APPEND expected share/doc/calc-report/README.md)
file(REMOVE_RECURSE ${PREFIX})
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
