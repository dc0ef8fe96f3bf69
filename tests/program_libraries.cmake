# Usage: cmake -DPROGRAM=FILE -P program_libraries.cmake
# The libraries a Linux program names, in the order the loader looks up symbols along them: Qt Core
# must come first, since most of the symbols bound at start-up are Qt Core's.
execute_process(COMMAND readelf --dynamic --wide "${PROGRAM}" OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
set(libraries)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" library "${entry}")
  list(APPEND libraries "${library}")
endforeach()
message(STATUS "${PROGRAM} needs, in order: ${libraries}")
list(GET libraries 0 first)
if(NOT first MATCHES "^libQt6Core\\.so")
  message(FATAL_ERROR "Qt Core is not the first library of ${PROGRAM} (${first} is)")
endif()
