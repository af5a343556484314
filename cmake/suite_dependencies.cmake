# The suites' dependencies. A plain configure leaves out a suite whose
# dependency is missing and says so; the presets set CALC_REQUIRE_ALL_SUITES,
# so that there nothing is left out without stopping the configure.

# calc_left_out(<line>)
# Says that suites are left out, and why; where every suite is required, the
# same line stops the configure.
function(calc_left_out line)
  if(CALC_REQUIRE_ALL_SUITES)
    message(FATAL_ERROR "${line}\n(CALC_REQUIRE_ALL_SUITES: every suite is required)")
  endif()
  message(STATUS "${line}")
endfunction()

# calc_dependency(<found> NAME <name> PACKAGE <debian-package> LEAVES_OUT <suites>
#                 VARIABLES <variable>...)
# Sets <found> to whether every variable holds something found. If one does
# not, says in one line what is missing, the Debian package that brings it and
# the suites left out without it (calc_left_out).
function(calc_dependency found)
  cmake_parse_arguments(PARSE_ARGV 1 dependency "" "NAME;PACKAGE;LEAVES_OUT" "VARIABLES")
  foreach(variable IN LISTS dependency_VARIABLES)
    if(NOT ${variable})
      calc_left_out("${dependency_NAME} not found (Debian package ${dependency_PACKAGE}): \
${dependency_LEAVES_OUT} left out")
      set(${found} OFF PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${found} ON PARENT_SCOPE)
endfunction()
