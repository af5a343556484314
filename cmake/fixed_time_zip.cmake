# Run by CPack after it made the zip (CPACK_POST_BUILD_SCRIPTS). CPack's zip
# keeps each file's own modification, access and change times, so two builds
# of the same sources never give the same bytes. Where the packages' time is
# fixed (SOURCE_DATE_EPOCH), the zip is made again from its files: every entry
# at that time, in name order, with no time or owner fields beyond the zip's
# own.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
find_program(zip_program zip)
if(NOT zip_program)
  message(FATAL_ERROR "zip (Debian package zip) is needed for a zip of fixed times (SOURCE_DATE_EPOCH)")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(unpacked ${package}.entries)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package}
    WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${unpacked} ${unpacked}/*)
  list(SORT entries)
  execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${entries}
    WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${package})
  # A zip's entry times are local times: UTC, so that the time zone of the
  # build leaves no trace.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${zip_program} -X -q ${package} ${entries}
    WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${unpacked})
endforeach()
