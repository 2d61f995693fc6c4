# Runs the Linux build's demo LINUX_DEMO and the Windows build's WINDOWS_DEMO (its emulator and
# program) on the picture PICTURE with the options OPTIONS, each in a folder of its own in FOLDER
# that holds a copy of it under one name, so that a line that names it names it alike. Both must
# do as OUTCOME says: read, with status 0, nothing on standard error and the same bytes of PNG; or
# refused, with status 1, one and the same line, and no PNG.
if(NOT EXISTS "${LINUX_DEMO}")
  message(FATAL_ERROR "there is no Linux demo at ${LINUX_DEMO}: build it with cmake --preset "
    "release && cmake --build --preset release --target kelvarn-demo kelvarn, or give its path "
    "as KELVARN_LINUX_DEMO")
endif()
file(REMOVE_RECURSE ${FOLDER})
cmake_path(GET PICTURE FILENAME picture)
foreach(build Linux Windows)
  string(TOUPPER ${build} upper)
  set(place ${FOLDER}/${build})
  file(MAKE_DIRECTORY ${place})
  file(COPY_FILE ${PICTURE} ${place}/${picture})
  execute_process(COMMAND ${${upper}_DEMO} ${OPTIONS} --output out.png ${picture} WORKING_DIRECTORY ${place}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  # The Windows build ends its line as Windows does.
  string(REPLACE "\r\n" "\n" errors "${errors}")
  set(${build}_status ${status})
  set(${build}_errors "${errors}")
  set(${build}_png ${place}/out.png)
  if(errors STREQUAL "")
    string(APPEND runs "the ${build} build: status ${status}, nothing on standard error\n")
  else()
    string(APPEND runs "the ${build} build: status ${status}, on standard error:\n${errors}")
  endif()
endforeach()

if(NOT Linux_status STREQUAL Windows_status OR NOT Linux_errors STREQUAL Windows_errors)
  message(FATAL_ERROR "the builds read ${picture} apart:\n${runs}")
endif()
# What the two did alike must be what OUTCOME asks.
if(OUTCOME STREQUAL read)
  set(status 0)
  set(line "^$")
  set(written TRUE)
elseif(OUTCOME STREQUAL refused)
  set(status 1)
  set(line "^kelvarn-demo: [^\n]+\n$")
  set(written FALSE)
else()
  message(FATAL_ERROR "OUTCOME is read or refused, not ${OUTCOME}")
endif()
if(NOT Linux_status EQUAL status OR NOT Linux_errors MATCHES "${line}")
  message(FATAL_ERROR "neither build ${OUTCOME} ${picture} as it should:\n${runs}")
endif()
foreach(png ${Linux_png} ${Windows_png})
  if(EXISTS ${png})
    set(exists TRUE)
  else()
    set(exists FALSE)
  endif()
  if(NOT exists STREQUAL written)
    message(FATAL_ERROR "status ${status}, and ${png} is there: ${exists}")
  endif()
endforeach()
if(written)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${Linux_png} ${Windows_png}
    RESULT_VARIABLE different)
  if(different)
    file(SIZE ${Linux_png} linux_size)
    file(SIZE ${Windows_png} windows_size)
    message(FATAL_ERROR "both builds read ${picture}, and the bytes of their PNGs differ: "
      "${linux_size} bytes from Linux, ${windows_size} from Windows")
  endif()
endif()
