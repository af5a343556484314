# The release packages, made by CPack from the install: a Debian package of the
# Linux program and a zip of the Windows one.
set(CPACK_PACKAGE_NAME calc-report)
set(CPACK_PACKAGE_VENDOR "calc-report maintainers")
set(CPACK_PACKAGE_CONTACT "calc-report maintainers <maintainers@calc-report.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console program that writes a two-line calculation report")
# The long description: Debian keeps its lines, so they are kept short.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "calc-report evaluates a two-branch formula of x and y for two fixed cases"
  "in 80-bit extended precision with floating-point faults enabled. It"
  "clears the terminal's screen (the scrollback stays) and writes one report"
  "line for each case from the top-left cell, with the Windows-1251 label"
  "shown in the terminal's own character set."
  ""
  "It takes no input. A standard output that is not a terminal receives"
  "nothing, and a value outside the formula's domain (the two fixed cases"
  "have none) would end the run with a numbered run-time error report on"
  "standard error.")
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)

# The packages' architecture: a cross build's is its processor's, by its line
# in processors.txt; the build machine's is this one's.
if(WIN32)
  set(package_architecture win32)
elseif(CMAKE_CROSSCOMPILING)
  include(${PROJECT_SOURCE_DIR}/cmake/processors.cmake)
  calc_processor_named(package_architecture ${CMAKE_SYSTEM_PROCESSOR})
else()
  set(package_architecture amd64)
endif()

# What went into this build's static program, for the build information that
# scripts/package puts beside the packages: the compiler, the C library, the
# compiler's runtime and, where they are its arithmetic, MPFR and GMP, each
# with the Debian package it came from (packaging/debian-origins). Where dpkg
# is not at hand (not a Debian machine), or a part comes from no package (a
# compiler of one's own), there is nothing to record, and no Built-Using. A
# program linked dynamically embeds none of them.
find_program(CALC_DPKG_QUERY dpkg-query)
set(calc_embedded_origins "")
if(CALC_DPKG_QUERY AND CALC_STATIC_PROGRAM)
  if(WIN32)
    set(c_library libmingwex.a)
  else()
    set(c_library libc.a)
  endif()
  set(parts "compiler" "C library" "C++ runtime" "compiler runtime")
  set(files ${CMAKE_CXX_COMPILER})
  foreach(library IN ITEMS ${c_library} libstdc++.a libgcc.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
      OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND files ${file})
  endforeach()
  if(CALC_EXTENDED_LAYER STREQUAL "mpfr")
    list(APPEND parts MPFR GMP)
    list(APPEND files ${CALC_MPFR_LIBRARY} ${CALC_GMP_LIBRARY})
  endif()
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/packaging/debian-origins ${files}
    OUTPUT_VARIABLE origins OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE no_origins
    ERROR_VARIABLE origins_error)
  if(no_origins)
    message(STATUS "No build information (${origins_error})")
  else()
    string(REPLACE "\n" ";" origins "${origins}")
    set(information "[${package_architecture}]\n")
    string(APPEND information
      "compiler version: ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}\n")
    foreach(part origin IN ZIP_LISTS parts origins)
      string(REPLACE " " ";" origin "${origin}")
      list(GET origin 1 package)
      list(GET origin 2 version)
      list(GET origin 3 source)
      list(GET origin 4 source_version)
      string(APPEND information
        "${part}: ${package} ${version} (source ${source} ${source_version})\n")
      if(NOT part STREQUAL "compiler")
        list(APPEND calc_embedded_origins "${source} (= ${source_version})")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES calc_embedded_origins)
    file(WRITE ${PROJECT_BINARY_DIR}/build-information "${information}")
  endif()
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/fixed_time_zip.cmake)
  include(CPack)
  return()
endif()

# CPack gives every file of the package, and the package's own parts, the
# time SOURCE_DATE_EPOCH where it is set.
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The program is linked statically: the package depends on nothing. A native
# build's architecture is the one dpkg reports.
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${package_architecture})
endif()
# A static program embeds the C library, the compiler's runtime and, without
# an x87, MPFR and GMP: Built-Using names their sources. CPack has no field
# of its own for it; it follows the Source field, on a line of its own.
if(calc_embedded_origins)
  list(JOIN calc_embedded_origins ", " built_using)
  set(CPACK_DEBIAN_PACKAGE_SOURCE "calc-report\nBuilt-Using: ${built_using}")
endif()

# What Debian expects of a package's docs, on top of the install: the
# copyright file, the changelog, the README and the manual page, compressed
# the way Debian compresses them. A component of their own keeps them out of
# a plain install.
set(debian_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(packaging/calc-report.1.in ${debian_dir}/calc-report.1 @ONLY)
set(debian_changelog ${debian_dir}/changelog.gz)
set(debian_manual ${debian_dir}/calc-report.1.gz)
set(debian_readme ${debian_dir}/README.md.gz)
foreach(text IN ITEMS ${PROJECT_SOURCE_DIR}/packaging/changelog ${debian_dir}/calc-report.1
                      ${PROJECT_SOURCE_DIR}/README.md)
  cmake_path(GET text FILENAME name)
  add_custom_command(
    OUTPUT ${debian_dir}/${name}.gz
    # -n: no name or time stamp, so that the same text gives the same bytes.
    COMMAND gzip -9 -n -c ${text} > ${debian_dir}/${name}.gz
    DEPENDS ${text}
    COMMENT "Compressing ${name}")
endforeach()
add_custom_target(debian_docs ALL DEPENDS ${debian_changelog} ${debian_manual} ${debian_readme})
# Where the program carries MPFR and GMP, their paragraphs follow the
# program's own in the copyright file, naming the versions embedded (their
# headers tell), and lintian is told
# that GMP is embedded on purpose. The same paragraphs are the NOTICE that
# goes with the licence.
set(debian_copyright packaging/copyright)
set(debian_lintian_overrides packaging/lintian-overrides)
if(CALC_EXTENDED_LAYER STREQUAL "mpfr")
  file(STRINGS ${CALC_MPFR_INCLUDE_DIR}/mpfr.h mpfr_version REGEX "define MPFR_VERSION_STRING ")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" MPFR_VERSION "${mpfr_version}")
  find_file(CALC_GMP_HEADER gmp.h HINTS ${CALC_MPFR_INCLUDE_DIR})
  file(STRINGS ${CALC_GMP_HEADER} gmp_version REGEX "define __GNU_MP_VERSION(_MINOR|_PATCHLEVEL)? ")
  string(REGEX REPLACE "[^;]* ([0-9]+);[^;]* ([0-9]+);[^;]* ([0-9]+)" "\\1.\\2.\\3" GMP_VERSION
    "${gmp_version}")
  # The years of each library's copyright notice, as its header gives them.
  foreach(library_header IN ITEMS "MPFR;${CALC_MPFR_INCLUDE_DIR}/mpfr.h" "GMP;${CALC_GMP_HEADER}")
    list(GET library_header 0 library)
    list(GET library_header 1 header)
    file(STRINGS ${header} notice REGEX "^Copyright [0-9]" LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright ([0-9][-0-9, ]*[0-9]) .*" "\\1" ${library}_YEARS "${notice}")
    if(NOT ${library}_YEARS MATCHES "^[0-9][-0-9, ]*[0-9]$")
      message(FATAL_ERROR "cmake/packaging.cmake: no copyright years in ${header}")
    endif()
  endforeach()
  configure_file(packaging/copyright-mpfr.in ${debian_dir}/copyright-mpfr @ONLY)
  set(debian_copyright ${debian_dir}/copyright)
  set(debian_lintian_overrides ${debian_dir}/lintian-overrides)
  file(READ packaging/copyright program_part)
  file(READ ${debian_dir}/copyright-mpfr libraries_part)
  file(WRITE ${debian_dir}/copyright "${program_part}\n${libraries_part}")
  file(READ packaging/lintian-overrides program_part)
  file(READ packaging/lintian-overrides-mpfr libraries_part)
  file(WRITE ${debian_dir}/lintian-overrides "${program_part}${libraries_part}")
  install(FILES ${debian_dir}/copyright-mpfr DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME NOTICE
    COMPONENT licence)
endif()
# The compiler's identification in every object (.comment) is no part of the
# program: gone from the installed one, as Debian's own strip removes it.
install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/calc-report\"
  COMMAND_ERROR_IS_FATAL ANY)" COMPONENT program)
install(FILES ${debian_copyright} ${debian_changelog} ${debian_readme}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
# lintian is told that the static link is meant.
install(FILES ${debian_lintian_overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME calc-report COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# The licence is in the copyright file: not the licence component.
set(CPACK_COMPONENTS_ALL program debian)
include(CPack)
