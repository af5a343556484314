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
# The program is linked statically: the package depends on nothing. A cross
# build's package is for its own processor, by its line in processors.txt.
if(CMAKE_CROSSCOMPILING)
  include(${PROJECT_SOURCE_DIR}/cmake/processors.cmake)
  calc_processor_named(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
endif()

# What Debian expects of a package's docs, on top of the install: the
# copyright file, the changelog and the manual page, compressed the way Debian
# compresses them. A component of their own keeps them out of a plain install.
set(debian_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(packaging/calc-report.1.in ${debian_dir}/calc-report.1 @ONLY)
set(debian_changelog ${debian_dir}/changelog.gz)
set(debian_manual ${debian_dir}/calc-report.1.gz)
foreach(text IN ITEMS ${PROJECT_SOURCE_DIR}/packaging/changelog ${debian_dir}/calc-report.1)
  cmake_path(GET text FILENAME name)
  add_custom_command(
    OUTPUT ${debian_dir}/${name}.gz
    # -n: no name or time stamp, so that the same text gives the same bytes.
    COMMAND gzip -9 -n -c ${text} > ${debian_dir}/${name}.gz
    DEPENDS ${text}
    COMMENT "Compressing ${name}")
endforeach()
add_custom_target(debian_docs ALL DEPENDS ${debian_changelog} ${debian_manual})
# Where the program carries MPFR and GMP, their notice follows the program's
# own, and lintian is told that GMP is embedded on purpose.
set(debian_copyright packaging/copyright)
set(debian_lintian_overrides packaging/lintian-overrides)
if(CALC_EXTENDED_LAYER STREQUAL "mpfr")
  set(debian_copyright ${debian_dir}/copyright)
  set(debian_lintian_overrides ${debian_dir}/lintian-overrides)
  foreach(file IN ITEMS copyright lintian-overrides)
    file(READ packaging/${file} program_part)
    file(READ packaging/${file}-mpfr libraries_part)
    file(WRITE ${debian_dir}/${file} "${program_part}${libraries_part}")
  endforeach()
endif()
install(FILES ${debian_copyright} ${debian_changelog}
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
