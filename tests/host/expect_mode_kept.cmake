# Runs the command DEMO in the folder FOLDER once for each mode in MODES, octal, on an output of
# that mode that is there before it; given OWNER, one that the user nobody owns where the run is
# root's. Each must get the picture and keep its mode and its owner and group, and nothing else may
# be left in the folder. A read-only output, which only root may write, must instead be refused and
# left as it was where the run is not root's.
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
set(kept_text "a file that was here before")
foreach(mode IN LISTS MODES)
  set(output out-${mode}.png)
  file(WRITE ${FOLDER}/${output} ${kept_text})
  execute_process(COMMAND chmod ${mode} ${output} WORKING_DIRECTORY ${FOLDER})
  if(OWNER AND user EQUAL 0)
    execute_process(COMMAND chown nobody:nogroup ${output} WORKING_DIRECTORY ${FOLDER})
  endif()
  execute_process(COMMAND stat -c "%a %U:%G" ${output} WORKING_DIRECTORY ${FOLDER}
    OUTPUT_VARIABLE before OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${DEMO} --size 32x18 --output ${output} WORKING_DIRECTORY ${FOLDER}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  execute_process(COMMAND stat -c "%a %U:%G" ${output} WORKING_DIRECTORY ${FOLDER}
    OUTPUT_VARIABLE after OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(READ ${FOLDER}/${output} start LIMIT 4 HEX)
  # Its owner may not write it.
  if(NOT mode MATCHES "^[2367]..$" AND NOT user EQUAL 0)
    if(NOT status EQUAL 1 OR NOT errors MATCHES "permission denied\n$" OR
       NOT start STREQUAL "61206669")
      message(FATAL_ERROR "${output}: status ${status}, and on standard error:\n${errors}")
    endif()
  elseif(NOT status EQUAL 0 OR NOT start STREQUAL "89504e47")
    message(FATAL_ERROR "${output} holds no PNG: status ${status}, and on standard error:\n${errors}")
  endif()
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "${output} was ${before} and is ${after}")
  endif()
endforeach()
file(GLOB left RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT left)
list(TRANSFORM MODES REPLACE "(.+)" "out-\\1.png" OUTPUT_VARIABLE outputs)
list(SORT outputs)
if(NOT left STREQUAL outputs)
  message(FATAL_ERROR "the folder holds ${left}")
endif()
