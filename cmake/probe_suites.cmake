# Probe suites: GoogleTest suites that run the programs of a build as child
# processes, the probes of its tests/probes and calc-report itself
# (tests/support/probe.h). A suite runs one build's programs: this build's
# own, natively or under a cross build's emulator, or the Windows build's
# under wine, with the wine suites. Each build that runs a suite declares it
# once.

# calc_probe_suite(<target> <this|windows> {PREFIX <prefix> | TEST_NAME <name>}
#                  [TIMEOUT <seconds>] SOURCES <file>... [LIBRARIES <library>...]
#                  [PROBES <target>...] [DEFINITIONS <definition>...])
# The suite <target> from the sources, its tests named <prefix><suite>.<test>
# (or the whole suite as one test <name>), with the TIMEOUT given (under wine
# 120 s where none is). With `this` it runs this build's programs, and the
# probes (and calc-report) named in PROBES are built before it. With
# `windows` it runs the programs of CALC_WINDOWS_BUILD_DIR in the wine prefix,
# and is left out without the wine suites.
function(calc_probe_suite target build)
  cmake_parse_arguments(PARSE_ARGV 2 suite "" "PREFIX;TEST_NAME;TIMEOUT"
    "SOURCES;LIBRARIES;PROBES;DEFINITIONS")
  if(build STREQUAL "this")
    set(programs
      PROBE_DIRECTORY="${CALC_PROBE_DIRECTORY}"
      PROBE_PROGRAM="$<TARGET_FILE:calc-report>"
      PROBE_RUNNER="${CMAKE_CROSSCOMPILING_EMULATOR}"
      PROBE_SUFFIX="${CMAKE_EXECUTABLE_SUFFIX}"
      PROBE_WINDOWS=false
      PROBE_ADDR2LINE="${CMAKE_ADDR2LINE}"
      PROBE_NM="${CMAKE_NM}"
      PROBE_OBJDUMP="${CMAKE_OBJDUMP}")
    set(harness calc_test_harness)
  elseif(build STREQUAL "windows")
    if(NOT CALC_WINE_SUITES)
      return()
    endif()
    set(programs
      PROBE_DIRECTORY="${CALC_WINDOWS_BUILD_DIR}/tests/probes"
      PROBE_PROGRAM="${CALC_WINDOWS_BUILD_DIR}/report/calc-report.exe"
      PROBE_RUNNER="${CALC_WINE}"
      PROBE_SUFFIX=".exe"
      PROBE_WINDOWS=true
      PROBE_ADDR2LINE=""
      PROBE_NM="${CALC_MINGW_NM}"
      PROBE_OBJDUMP="${CALC_MINGW_OBJDUMP}")
    set(harness calc_wine_harness)
  else()
    message(FATAL_ERROR "calc_probe_suite(${target}): no build \"${build}\" (this or windows)")
  endif()

  # The build's programs in an object of the suite's own, so that the suite's
  # sources see none of the definitions.
  add_library(${target}_build OBJECT ${PROJECT_SOURCE_DIR}/tests/support/probe_build.cpp)
  target_compile_definitions(${target}_build PRIVATE ${programs})
  target_link_libraries(${target}_build PRIVATE ${harness})
  add_executable(${target} ${suite_SOURCES})
  target_link_libraries(${target} PRIVATE ${target}_build ${suite_LIBRARIES} ${harness}
    GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ${suite_DEFINITIONS})
  if(build STREQUAL "this")
    if(suite_PROBES)
      add_dependencies(${target} ${suite_PROBES})
    endif()
    if(suite_TEST_NAME)
      add_test(NAME ${suite_TEST_NAME} COMMAND ${target})
      if(suite_TIMEOUT)
        set_tests_properties(${suite_TEST_NAME} PROPERTIES TIMEOUT ${suite_TIMEOUT})
      endif()
    elseif(suite_TIMEOUT)
      gtest_discover_tests(${target} TEST_PREFIX ${suite_PREFIX} PROPERTIES TIMEOUT ${suite_TIMEOUT})
    else()
      gtest_discover_tests(${target} TEST_PREFIX ${suite_PREFIX})
    endif()
  else()
    # Wine's first start in a fresh prefix can take its time.
    if(NOT suite_TIMEOUT)
      set(suite_TIMEOUT 120)
    endif()
    calc_wine_tests(${target} ${suite_PREFIX} ${suite_TIMEOUT})
  endif()
endfunction()
