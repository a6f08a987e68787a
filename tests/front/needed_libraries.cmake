# Checks that the player does not load the output libraries at start: they
# are opened when their output is used.
#   cmake -DREADELF=... -DPLAYER=... -P needed_libraries.cmake
execute_process(COMMAND "${READELF}" -d "${PLAYER}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
# The C library is always there: without it, readelf read nothing useful.
if(NOT result EQUAL 0 OR NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*libc\\.so")
  message(FATAL_ERROR "readelf could not list what ${PLAYER} needs: ${result}\n${dynamic}")
endif()
foreach(library libasound libFLAC libogg libsndfile)
  if(dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[${library}\\.")
    message(FATAL_ERROR "${PLAYER} needs ${library} at start:\n${dynamic}")
  endif()
endforeach()
