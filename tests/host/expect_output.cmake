# Runs the command DEMO in the empty folder FOLDER. It must succeed, and its standard output must
# match OUTPUT.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${DEMO} WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE status
  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output MATCHES "${OUTPUT}")
  message(FATAL_ERROR "status ${status}, on standard output:\n${output}\non standard error:\n${errors}")
endif()
