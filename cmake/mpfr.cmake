# GNU MPFR, with GMP: the formula's arithmetic where there is no x87, and the
# tests' numeric reference. Static archives where the programs are static
# executables; a dynamic program (CALC_STATIC_PROGRAM off) links the shared
# libraries, as a distribution's package depends on them. Where all of
# CALC_MPFR_VARIABLES are found, the target calc_mpfr carries them.
find_path(CALC_MPFR_INCLUDE_DIR mpfr.h)
if(CALC_STATIC_PROGRAM OR WIN32)
  find_library(CALC_MPFR_LIBRARY libmpfr.a)
  find_library(CALC_GMP_LIBRARY libgmp.a)
else()
  find_library(CALC_MPFR_LIBRARY mpfr)
  find_library(CALC_GMP_LIBRARY gmp)
endif()
set(CALC_MPFR_VARIABLES CALC_MPFR_INCLUDE_DIR CALC_MPFR_LIBRARY CALC_GMP_LIBRARY)
if(CALC_MPFR_INCLUDE_DIR AND CALC_MPFR_LIBRARY AND CALC_GMP_LIBRARY)
  add_library(calc_mpfr INTERFACE)
  target_include_directories(calc_mpfr INTERFACE ${CALC_MPFR_INCLUDE_DIR})
  target_link_libraries(calc_mpfr INTERFACE ${CALC_MPFR_LIBRARY} ${CALC_GMP_LIBRARY})
endif()
