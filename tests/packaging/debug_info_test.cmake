# The shipped TDAPI.dll and its debug file as a developer analysing a crash meets them: the DLL
# carries no symbols and no debug sections, its debug link names TDAPI.dll.debug, and for the
# address of every export the debug file gives that function and a line of its source file.
# cmake -DBUILD_DIR= -DTRIPLET= -DWORK_DIR= -P debug_info_test.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(sdk ${WORK_DIR}/sdk)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${sdk})
set(dll ${sdk}/bin/TDAPI.dll)
set(debug ${sdk}/debug/TDAPI.dll.debug)

run(${TRIPLET}-objdump -h ${dll})
if(run_output MATCHES "\\.debug_")
  message(FATAL_ERROR "${dll} carries debug sections:\n${run_output}")
endif()
if(NOT run_output MATCHES "\\.gnu_debuglink")
  message(FATAL_ERROR "${dll} has no debug link:\n${run_output}")
endif()
run(${TRIPLET}-objdump -t ${dll})
if(NOT run_output MATCHES "no symbols")
  message(FATAL_ERROR "${dll} carries a symbol table")
endif()
run(${TRIPLET}-objcopy --dump-section .gnu_debuglink=${WORK_DIR}/debuglink ${dll} ${WORK_DIR}/copy.dll)
file(READ ${WORK_DIR}/debuglink link)
if(NOT link MATCHES "^TDAPI\\.dll\\.debug")
  message(FATAL_ERROR "the debug link names '${link}', not TDAPI.dll.debug")
endif()

# The export directory: the image base, and the address of each export by ordinal.
run(${TRIPLET}-objdump -p ${dll})
set(exports "${run_output}")
if(NOT exports MATCHES "\nImageBase[ \t]+([0-9a-fA-F]+)")
  message(FATAL_ERROR "no image base in:\n${exports}")
endif()
math(EXPR base "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)

# ordinal | function | its source file
set(functions
  "2|TdGetApiVersion|frame/api_version.cpp"
  "100|TdGetSyncStatus|manager_link/request_exports.cpp"
  "101|TdCheckApiStatus|manager_link/request_exports.cpp"
  "102|TdDisplayCustomDlg|manager_link/request_exports.cpp"
  "103|TdDisplaySetupDlg|manager_link/request_exports.cpp"
  "104|TdDisplayLog|manager_link/request_exports.cpp"
  "105|TdResetComm|manager_link/request_exports.cpp"
  "106|TdSetCommStatus|settings/comm_exports.cpp"
  "107|TdGetCommStatus|settings/comm_exports.cpp"
  "108|TdRefreshConduitInfo|manager_link/request_exports.cpp"
  "109|TdSetAppStatus|process_control/app_status_export.cpp"
  "1110|TdDisplayFileLink|manager_link/request_exports.cpp")
foreach(row IN LISTS functions)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 ordinal)
  list(GET row 1 function)
  list(GET row 2 source)
  if(NOT exports MATCHES "\\+base\\[ *${ordinal}\\] ([0-9a-fA-F]+) Export RVA")
    message(FATAL_ERROR "ordinal ${ordinal} is not in the export table")
  endif()
  math(EXPR address "${base} + 0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
  # -i: where the export's first instruction comes from a function inlined into it (clang does
  # that), the chain of functions ends with the export itself.
  run(${TRIPLET}-addr2line -f -i -e ${debug} ${address})
  # The name as compiled (decorated with the argument bytes on i686), then file:line.
  if(NOT run_output MATCHES "(^|\n)${function}(@[0-9]+)?\n[^\n]*/src/${source}:[0-9]+\n$")
    message(FATAL_ERROR "${debug} at ${address} (ordinal ${ordinal}) gives:\n${run_output}"
      "expected ${function} in src/${source}")
  endif()
endforeach()
message(STATUS "${debug}: every export found with its function and source line")
