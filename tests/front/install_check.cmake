# Installs the build into a scratch DESTDIR and checks what lands there:
#   cmake -DBUILD_DIR=... -DSCRATCH=... -P install_check.cmake
set(prefix /usr/local)
file(REMOVE_RECURSE "${SCRATCH}")
set(ENV{DESTDIR} "${SCRATCH}")
# As the README installs it: stripped.
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --strip --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(installed bin/tarvex share/man/man1/tarvex.1)
  if(NOT EXISTS "${SCRATCH}${prefix}/${installed}")
    message(FATAL_ERROR "${prefix}/${installed} was not installed under DESTDIR")
  endif()
endforeach()
execute_process(COMMAND "${SCRATCH}${prefix}/bin/tarvex" --version
                OUTPUT_VARIABLE version RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version MATCHES "^Tarvex ")
  message(FATAL_ERROR "the installed player does not run: ${result} ${version}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
