# GNU MPFR, with GMP: the formula's arithmetic where there is no x87, and the
# tests' numeric reference. Static archives, as the programs are static
# executables. Where all of CALC_MPFR_VARIABLES are found, the target
# calc_mpfr carries them.
find_path(CALC_MPFR_INCLUDE_DIR mpfr.h)
find_library(CALC_MPFR_STATIC_LIBRARY libmpfr.a)
find_library(CALC_GMP_STATIC_LIBRARY libgmp.a)
set(CALC_MPFR_VARIABLES CALC_MPFR_INCLUDE_DIR CALC_MPFR_STATIC_LIBRARY CALC_GMP_STATIC_LIBRARY)
if(CALC_MPFR_INCLUDE_DIR AND CALC_MPFR_STATIC_LIBRARY AND CALC_GMP_STATIC_LIBRARY)
  add_library(calc_mpfr INTERFACE)
  target_include_directories(calc_mpfr INTERFACE ${CALC_MPFR_INCLUDE_DIR})
  target_link_libraries(calc_mpfr INTERFACE ${CALC_MPFR_STATIC_LIBRARY} ${CALC_GMP_STATIC_LIBRARY})
endif()
