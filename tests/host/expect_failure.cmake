# Runs the command DEMO in the empty folder FOLDER. It must fail with one line that holds MESSAGE,
# and leave the folder empty.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${DEMO} WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT errors MATCHES "^kelvarn-demo: [^\n]*${MESSAGE}[^\n]*\n$")
  message(FATAL_ERROR "status ${status}, and on standard error:\n${errors}")
endif()
file(GLOB written ${FOLDER}/*)
if(written)
  message(FATAL_ERROR "it wrote ${written}")
endif()
