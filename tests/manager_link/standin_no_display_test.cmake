# The stand-in where a newcomer first meets it under Wine: a prefix without a display whose
# graphics driver is not the null one. Its window cannot be created there; it must exit with
# 1 and say what to check, naming the commands that set the null driver; after them, it makes
# its window.
# It runs in the test's own prefix, without the driver (tests/support/newcomer_prefix.cmake).
# cmake -DSTANDIN= -DTDCTL= -P standin_no_display_test.cmake  (under test-prefix.sh)
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/../support/newcomer_prefix.cmake)

newcomer_prefix()
execute_process(COMMAND wine ${STANDIN} --quiet
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
end_prefix()

# The advice, followed: the driver set, the prefix's processes ended; the stand-in then makes
# its window (tdctl waits for it, bounded generously), and tdctl stops it again.
execute_process(COMMAND wine reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
  OUTPUT_QUIET ERROR_QUIET)
end_prefix()
execute_process(COMMAND sh -c "wine \"$0\" --quiet & wine \"$1\" wait running --timeout=120 --quiet; found=$?; wine \"$1\" stop --quiet; wait; exit $found"
    ${STANDIN} ${TDCTL}
  RESULT_VARIABLE advised_status OUTPUT_VARIABLE advised_out ERROR_VARIABLE advised_err TIMEOUT 240)
end_prefix()

set(hint "  wine reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f\n  wineserver -k\n")
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "the stand-in without a display ended with '${status}', not 1:\n${err}")
endif()
string(FIND "${err}" "standin_manager: cannot create the window (error " at_error)
string(FIND "${err}" "${hint}" at_hint)
if(NOT at_error EQUAL 0 OR at_hint LESS 0)
  message(FATAL_ERROR "the stand-in without a display said:\n${err}\nnot what to check:\n${hint}")
endif()
if(NOT advised_status STREQUAL "0")
  message(FATAL_ERROR "after the advice the stand-in still made no window (${advised_status}):\n${advised_out}${advised_err}")
endif()
message(STATUS "without a display the stand-in exits with 1 and says:\n${err}after which it runs")
