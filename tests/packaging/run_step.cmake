# run(COMMAND...): the step of the packaging scripts. Runs the command, fails the script with the
# command line and everything it printed when it exits with anything but 0, and leaves what it
# wrote to its standard output in run_output (its standard error only in the failure message, so
# that a warning on stderr never mixes into output a script parses).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()
