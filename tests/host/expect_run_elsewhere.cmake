# Copies the program PROGRAM and the library LIBRARY into a folder named café in FOLDER, and runs
# the program with the ARGUMENTS as expect_output.cmake does, twice: by its path through café, and
# by its name alone, found on the PATH, from another folder. Under Wine, the EMULATOR, that PATH is
# WINEPATH and the name is given to cmd, which starts the program as a Windows shell does. Each run
# must find the library beside the program.
file(REMOVE_RECURSE ${FOLDER})
set(home "${FOLDER}/café")
file(COPY ${PROGRAM} ${LIBRARY} DESTINATION ${home})
cmake_path(GET PROGRAM FILENAME program)
cmake_path(GET PROGRAM STEM command)
set(place ${FOLDER})

set(FOLDER ${place}/by-path)
set(DEMO ${EMULATOR} ${home}/${program} ${ARGUMENTS})
include(${CMAKE_CURRENT_LIST_DIR}/expect_output.cmake)

set(FOLDER ${place}/by-name)
if(EMULATOR)
  set(DEMO ${CMAKE_COMMAND} -E env "WINEPATH=${home}" ${EMULATOR} cmd /c ${command} ${ARGUMENTS})
else()
  set(DEMO ${CMAKE_COMMAND} -E env "PATH=${home}:$ENV{PATH}" ${command} ${ARGUMENTS})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/expect_output.cmake)
