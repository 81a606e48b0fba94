# The shipped TDAPI.dll and its debug file as a developer analysing a crash meets them: the DLL
# carries no symbols and no debug sections, its debug link names TDAPI.dll.debug, and for the
# address of every export the debug file gives that function and a line of its source file.
# With -DPDB=ON the SDK also has bin/TDAPI.pdb: the DLL's debug directory names it without a
# directory and with its signature, and with only the DLL and the PDB at hand every export's
# address gives its function and source line.
# cmake -DBUILD_DIR= -DTRIPLET= -DWORK_DIR= [-DPDB=ON -DPDBUTIL= -DSYMBOLIZER=] -P debug_info_test.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(sdk ${WORK_DIR}/sdk)
run_writing_build_dir(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${sdk})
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
  "2|TdGetApiVersion|frame/exports.cpp"
  "100|TdGetSyncStatus|frame/exports.cpp"
  "101|TdCheckApiStatus|frame/exports.cpp"
  "102|TdDisplayCustomDlg|frame/exports.cpp"
  "103|TdDisplaySetupDlg|frame/exports.cpp"
  "104|TdDisplayLog|frame/exports.cpp"
  "105|TdResetComm|frame/exports.cpp"
  "106|TdSetCommStatus|frame/exports.cpp"
  "107|TdGetCommStatus|frame/exports.cpp"
  "108|TdRefreshConduitInfo|frame/exports.cpp"
  "109|TdSetAppStatus|frame/exports.cpp"
  "1110|TdDisplayFileLink|frame/exports.cpp")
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
  list(APPEND addresses ${address})
  run(${TRIPLET}-addr2line -f -i -e ${debug} ${address})
  # The name as compiled (decorated with the argument bytes on i686), then file:line.
  if(NOT run_output MATCHES "(^|\n)${function}(@[0-9]+)?\n[^\n]*/src/${source}:[0-9]+\n$")
    message(FATAL_ERROR "${debug} at ${address} (ordinal ${ordinal}) gives:\n${run_output}"
      "expected ${function} in src/${source}")
  endif()
endforeach()
message(STATUS "${debug}: every export found with its function and source line")

if(NOT PDB)
  return()
endif()
set(pdb ${sdk}/bin/TDAPI.pdb)
if(NOT EXISTS ${pdb})
  message(FATAL_ERROR "the SDK has no ${pdb}")
endif()
# The debug directory's CodeView entry: the PDB's signature and age, and its bare name.
if(NOT exports MATCHES "format RSDS signature ([0-9a-f]+) age ([0-9]+) pdb ([^)\n]*)\\)")
  message(FATAL_ERROR "${dll} has no CodeView debug entry:\n${exports}")
endif()
set(signature ${CMAKE_MATCH_1})
set(age ${CMAKE_MATCH_2})
if(NOT CMAKE_MATCH_3 STREQUAL "TDAPI.pdb")
  message(FATAL_ERROR "${dll} names its PDB '${CMAKE_MATCH_3}', not TDAPI.pdb")
endif()
run(${PDBUTIL} dump --summary ${pdb})
if(NOT run_output MATCHES "GUID: {([0-9A-F-]+)}" )
  message(FATAL_ERROR "no GUID in the summary of ${pdb}:\n${run_output}")
endif()
string(REPLACE "-" "" guid ${CMAKE_MATCH_1})
string(TOLOWER ${guid} guid)
if(NOT run_output MATCHES "Age: ${age}\n" OR NOT guid STREQUAL signature)
  message(FATAL_ERROR "${pdb} (GUID ${guid}) is not the PDB that ${dll} names "
    "(signature ${signature}, age ${age}):\n${run_output}")
endif()
# The DLL and its PDB alone, as a developer's debugger meets them.
set(alone ${WORK_DIR}/pdb_alone)
file(MAKE_DIRECTORY ${alone})
file(COPY ${dll} ${pdb} DESTINATION ${alone})
list(LENGTH functions count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET functions ${i} row)
  list(GET addresses ${i} address)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 1 function)
  list(GET row 2 source)
  run(${SYMBOLIZER} --obj=${alone}/TDAPI.dll ${address})
  if(NOT run_output MATCHES "(^|\n)${function}\n[^\n]*/src/${source}:[0-9]+:[0-9]+\n")
    message(FATAL_ERROR "${pdb} at ${address} gives:\n${run_output}expected ${function} in src/${source}")
  endif()
endforeach()
message(STATUS "${pdb}: it is the DLL's, and every export found with its function and source line")
