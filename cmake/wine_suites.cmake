# Suites that run Windows programs under wine, in one wine prefix for the whole
# test run: booted once before the first suite and removed after the last. Its
# server stays up in between, with the prefix's own background processes, so
# that no suite waits for them to start or keeps them on its pipes; the boot
# starts them on /dev/null, and they write nowhere. The prefix has no .NET or
# HTML engine (their installers would only slow the boot down).

# calc_wine_prefix(<directory>)
# Adds the fixture wine_prefix (the tests windows.wine_prefix_boot and
# windows.wine_prefix_remove), with the prefix in <directory>, and the target
# wine_suites, which builds every suite that runs in it.
function(calc_wine_prefix directory)
  find_program(CALC_WINEBOOT wineboot REQUIRED)
  find_program(CALC_WINESERVER wineserver REQUIRED)
  set(environment WINEPREFIX=${directory} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
  add_test(NAME windows.wine_prefix_boot
    COMMAND bash -c "rm -rf '${directory}' && exec >/dev/null 2>&1 </dev/null && \
'${CALC_WINEBOOT}' --init && '${CALC_WINESERVER}' --wait && \
'${CALC_WINESERVER}' --persistent && '${CALC_WINEBOOT}'")
  add_test(NAME windows.wine_prefix_remove
    COMMAND bash -c "'${CALC_WINESERVER}' --kill; '${CALC_WINESERVER}' --wait; rm -rf '${directory}'")
  set_tests_properties(windows.wine_prefix_boot PROPERTIES
    FIXTURES_SETUP wine_prefix ENVIRONMENT "${environment}" TIMEOUT 300)
  set_tests_properties(windows.wine_prefix_remove PROPERTIES
    FIXTURES_CLEANUP wine_prefix ENVIRONMENT "${environment}" TIMEOUT 60)
  set_property(GLOBAL PROPERTY CALC_WINE_ENVIRONMENT "${environment}")
  add_custom_target(wine_suites)
endfunction()

# calc_wine_tests(<target> <prefix> <timeout>)
# Each GoogleTest test of <target>, a Linux suite that runs Windows programs
# under wine, as a CTest test named <prefix><suite>.<test> in the wine prefix,
# which the suite then requires.
function(calc_wine_tests target prefix timeout)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/wine_prefix_required.cpp)
  get_property(environment GLOBAL PROPERTY CALC_WINE_ENVIRONMENT)
  # Discovered tests take their properties as one flat list.
  string(REPLACE ";" "\\;" environment "${environment}")
  gtest_discover_tests(${target}
    TEST_PREFIX ${prefix}
    PROPERTIES
      FIXTURES_REQUIRED wine_prefix
      ENVIRONMENT "${environment}"
      TIMEOUT ${timeout})
  add_dependencies(wine_suites ${target})
endfunction()

# calc_wine_suite(<target> <name>)
# A suite of the Windows build as one CTest test <name>, run under wine (the
# toolchain's emulator) in the wine prefix: listing its tests would run wine
# at build time, outside the prefix.
function(calc_wine_suite target name)
  get_property(environment GLOBAL PROPERTY CALC_WINE_ENVIRONMENT)
  add_test(NAME ${name} COMMAND ${target})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine_prefix ENVIRONMENT "${environment}" TIMEOUT 600)
  add_dependencies(wine_suites ${target})
endfunction()
