# Runs the command DEMO, which must fail with one line that holds MESSAGE.
execute_process(COMMAND ${DEMO} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT errors MATCHES "^kelvarn-demo: [^\n]*${MESSAGE}[^\n]*\n$")
  message(FATAL_ERROR "status ${status}, and on standard error:\n${errors}")
endif()
