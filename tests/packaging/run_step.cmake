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

# run_writing_build_dir(COMMAND...): run() for 'cmake --install' and cpack, which also write the
# list of what they installed into the build directory (install_manifest.txt). The packaging
# tests run side by side, so such steps take turns, under a lock file beside that list.
function(run_writing_build_dir)
  file(LOCK ${BUILD_DIR}/install_manifest.lock GUARD FUNCTION TIMEOUT 600)
  run(${ARGN})
  set(run_output "${run_output}" PARENT_SCOPE)
endfunction()
