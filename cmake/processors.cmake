# The Linux processors of processors.txt, whose header says what each column
# holds, as variables: CALC_PROCESSORS, their Debian architectures in the
# list's order, and CALC_PROCESSOR_<debian>_<COLUMN> of each (PRESET, CMAKE,
# TRIPLET, RUNNER, LIBRARIES). Read by the toolchain files too, so it stays a
# plain list of settings.

# calc_read_processors(<list>)
# Reads a list of processors: processors.txt, or a copy of it in a test.
macro(calc_read_processors list)
  set(CALC_PROCESSOR_LIST ${list})
  file(STRINGS ${CALC_PROCESSOR_LIST} calc_processor_lines REGEX "^[^#]")
  list(POP_FRONT calc_processor_lines calc_processor_header)
  string(REGEX REPLACE "[ \t]+" ";" calc_processor_columns "${calc_processor_header}")
  string(TOUPPER "${calc_processor_columns}" calc_processor_columns)
  set(CALC_PROCESSORS "")
  foreach(calc_processor_line IN LISTS calc_processor_lines)
    string(REGEX REPLACE "[ \t]+" ";" calc_processor_fields "${calc_processor_line}")
    list(GET calc_processor_fields 1 calc_processor_debian)
    list(APPEND CALC_PROCESSORS ${calc_processor_debian})
    foreach(calc_processor_column calc_processor_field IN ZIP_LISTS
        calc_processor_columns calc_processor_fields)
      set(CALC_PROCESSOR_${calc_processor_debian}_${calc_processor_column} ${calc_processor_field})
    endforeach()
  endforeach()
endmacro()

# calc_processor_named(<debian> <cmake-processor>)
# Sets <debian> to the Debian architecture of the processor CMake calls
# <cmake-processor> (CMAKE_SYSTEM_PROCESSOR), or to nothing where the list has
# no such processor.
function(calc_processor_named debian cmake_processor)
  foreach(processor IN LISTS CALC_PROCESSORS)
    if(CALC_PROCESSOR_${processor}_CMAKE STREQUAL cmake_processor)
      set(${debian} ${processor} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${debian} "" PARENT_SCOPE)
endfunction()

cmake_path(SET calc_processor_list NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../processors.txt)
calc_read_processors(${calc_processor_list})
