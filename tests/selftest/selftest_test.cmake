# tdapi-selftest as a user runs it, in the test's own Wine prefix, where settings of the user's
# own are stored first: a per-user and a machine-wide program path, all five transports, values
# of odd types.
# - Without BROKEN_DLL: from the installed SDK tree it passes and writes its JSON report; it
#   leaves the stored settings byte for byte as they were and no private key behind; and while
#   a window of the manager's class exists it refuses with exit code 3 and changes nothing.
# - With BROKEN_DLL: beside that DLL in place of TDAPI.dll it fails, naming FAILING_CASE in a
#   line that says FAILING_SAYS, and still leaves the settings as they were and no manager
#   running.
# cmake -DBUILD_DIR= -DKNOWN_NAMES= -DWINE_RUN= -DWORK_DIR=
#       [-DBROKEN_DLL= -DFAILING_CASE= -DFAILING_SAYS=]
#       -P selftest_test.cmake  (under test-prefix.sh)
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/../packaging/run_step.cmake)

# A name of the tests' own copy of the manager's names (tests/support/known_names.h), its
# backslashes as the registry writes them.
file(READ ${KNOWN_NAMES} known)
function(known_name out name)
  if(NOT known MATCHES "constexpr char ${name}\\[\\] = \"([^\"]*)\";")
    message(FATAL_ERROR "${KNOWN_NAMES} has no ${name}")
  endif()
  string(REPLACE "\\\\" "\\" value "${CMAKE_MATCH_1}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
known_name(user_tree kUserTree)
known_name(user_root kUserRoot)
known_name(machine_tree kMachineTree)
known_name(machine_root kMachineRoot)
known_name(core kCoreSection)
known_name(path_value kPathValue)
known_name(manager_section kManagerSection)
known_name(usb_section kUsbSection)
known_name(local kLocalValue)
known_name(modem kModemValue)
known_name(network kNetworkValue)
known_name(infrared kInfraredValue)
known_name(usb kUsbValue)
known_name(manager_class kManagerClass)
# Where the self-test keeps its private keys, as its --help says.
set(private_tree "HKCU\\Software\\TDAPI self-test")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
if(BROKEN_DLL)
  # The build's programs beside the broken DLL.
  set(bin ${WORK_DIR}/bin)
  file(COPY ${BUILD_DIR}/bin/tdapi-selftest.exe ${BUILD_DIR}/bin/standin_manager.exe
    ${BUILD_DIR}/bin/tdctl.exe DESTINATION ${bin})
  file(COPY ${BROKEN_DLL} DESTINATION ${bin})
else()
  run_writing_build_dir(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/sdk)
  set(bin ${WORK_DIR}/sdk/bin)
endif()

# The user's own settings: the manager installed elsewhere, transports of every kind. One reg
# import per view stores them: per user, and machine-wide in the 32-bit view, where the manager's
# installer writes (/reg:32 applies to the whole file). Each value is stored as a reg add of it
# would store it.

# A REG_SZ value as a .reg file writes it: quoted, its backslashes and quotes escaped.
function(reg_text out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()
# A REG_EXPAND_SZ (kind 2) or REG_MULTI_SZ (kind 7) value as a REGEDIT4 file writes it: the
# bytes of its texts in the ANSI code page ("hex(n):"), each text followed by its terminator,
# and one more after them all for a REG_MULTI_SZ; the import stores them as UTF-16.
function(reg_texts out kind)
  set(bytes "")
  foreach(piece ${ARGN})
    string(HEX "${piece}" hex)
    string(REGEX REPLACE "(..)" "\\1," hex "${hex}")
    string(APPEND bytes "${hex}00,")
  endforeach()
  if(kind EQUAL 7)
    string(APPEND bytes "00,")
  endif()
  string(REGEX REPLACE ",$" "" bytes "${bytes}")
  set(${out} "hex(${kind}):${bytes}" PARENT_SCOPE)
endfunction()
# import_settings(<name> <view> <text>...): the texts, joined, in a REGEDIT4 file of their own,
# imported by reg in the view given (none: the default).
function(import_settings name view)
  set(file ${WORK_DIR}/${name}.reg)
  string(JOIN "" body ${ARGN})
  file(WRITE ${file} "REGEDIT4\r\n${body}")
  run(${WINE_RUN} reg import ${file} ${view})
endfunction()
# The line of a key in a .reg file, and the blank line before it.
function(reg_key out key)
  set(${out} "\r\n[${key}]\r\n" PARENT_SCOPE)
endfunction()

reg_key(user_core "HKEY_CURRENT_USER\\${user_root}${core}")
reg_key(user_manager "HKEY_CURRENT_USER\\${user_root}${manager_section}")
reg_key(user_usb "HKEY_CURRENT_USER\\${user_root}${usb_section}")
reg_key(machine_core "HKEY_LOCAL_MACHINE\\${machine_root}${core}")
reg_text(user_path "C:\\Program Files\\Tandrel\\Manager.exe")
reg_text(machine_path "C:\\Tandrel\\Manager.exe")
reg_texts(usb_state 2 "%USB_STATE%")
reg_texts(devices 7 cradle dock)
import_settings(user_settings ""
  "${user_core}\"${path_value}\"=${user_path}\r\n"
  "${user_manager}\"${local}\"=dword:00000000\r\n\"${modem}\"=\"1\"\r\n"
  "\"${network}\"=dword:00000001\r\n\"${infrared}\"=hex:01,02,03,04,05,06,07,08\r\n"
  "\"Devices\"=${devices}\r\n"
  "${user_usb}\"${usb}\"=${usb_state}\r\n")
import_settings(machine_settings /reg:32 "${machine_core}\"${path_value}\"=${machine_path}\r\n")

# The stored settings as reg exports them, both trees, in one text.
function(stored_settings out)
  set(text "")
  foreach(tree "HKCU\\${user_tree}" "HKLM\\${machine_tree}")
    string(MAKE_C_IDENTIFIER "${tree}" file)
    set(file ${WORK_DIR}/${file}.reg)
    file(REMOVE ${file})
    run(${WINE_RUN} reg export "${tree}" ${file} /y /reg:32)
    file(READ ${file} exported HEX)
    string(APPEND text "${tree}:${exported}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Also: no window of the manager's class is left (tdctl looks for it itself).
function(expect_unchanged after)
  execute_process(COMMAND ${WINE_RUN} ${bin}/tdctl.exe --timeout=10 --quiet wait stopped
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "a window of the manager's class is left ${after}")
  endif()
  stored_settings(now)
  if(NOT now STREQUAL before)
    message(FATAL_ERROR "the stored settings changed ${after}:\nbefore ${before}\nafter ${now}")
  endif()
  execute_process(COMMAND ${WINE_RUN} reg query "${private_tree}" /s RESULT_VARIABLE status
    OUTPUT_VARIABLE left ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "the private keys ${private_tree} are still there ${after}:\n${left}")
  endif()
endfunction()

stored_settings(before)
if(NOT before MATCHES "0a")
  message(FATAL_ERROR "nothing was exported of the stored settings: ${before}")
endif()

set(selftest ${bin}/tdapi-selftest.exe)
execute_process(COMMAND ${WINE_RUN} ${selftest} --json ${WORK_DIR}/report.json
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE complained)
message(STATUS "tdapi-selftest said (exit ${status}):\n${said}${complained}")
expect_unchanged("by the self-test")
if(NOT EXISTS ${WORK_DIR}/report.json)
  message(FATAL_ERROR "no JSON report was written")
endif()
file(READ ${WORK_DIR}/report.json report)

if(BROKEN_DLL)
  string(REGEX MATCH "\nFAIL ${FAILING_CASE}: [^\n]+" line "${said}")
  string(FIND "${line}" "${FAILING_SAYS}" says)
  if(NOT status EQUAL 1 OR says LESS 0
     OR NOT said MATCHES "\n[0-9]+ passed, [1-9][0-9]* failed(, [0-9]+ skipped)?\n$")
    message(FATAL_ERROR "against ${BROKEN_DLL} the self-test should exit with 1, naming "
      "${FAILING_CASE} as failed in a line that says '${FAILING_SAYS}'")
  endif()
  string(JSON failed GET "${report}" failed)
  message(STATUS "FAIL ${FAILING_CASE} named; ${failed} case(s) failed")
  return()
endif()

if(NOT status EQUAL 0 OR NOT said MATCHES "\n[0-9]+ passed, 0 failed(, [0-9]+ skipped)?\n$"
   OR said MATCHES "(^|\n)FAIL ")
  message(FATAL_ERROR "the self-test should pass from the installed SDK")
endif()
string(JSON failed GET "${report}" failed)
string(JSON cases LENGTH "${report}" cases)
string(JSON wine GET "${report}" platform wine)
if(NOT failed EQUAL 0 OR cases LESS 20 OR wine STREQUAL "no")
  message(FATAL_ERROR "the JSON report disagrees: failed ${failed}, ${cases} cases, wine ${wine}")
endif()

# A run that is killed halfway, as a crash would end it, takes the managers its cases started
# with it (they are in jobs that end with it), and leaves its private keys, which the next run
# removes. Its case is the hung manager's, whose stand-in runs for the hang limit, so that it is
# seen however slowly the machine goes. The processes of this test's prefix are found and killed from outside (Wine's
# taskkill does not see 64-bit ones): processes.sh NAME [kill] lists (and kills) those whose
# command line names NAME.
# One grep reads the environments of all processes, so that a look takes moments also on a
# machine with thousands of them.
file(WRITE ${WORK_DIR}/processes.sh [=[
for environ in $(grep -lzx "WINEPREFIX=$TDAPI_WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null); do
  process=${environ%/environ}
  if grep -qa "$1" "$process/cmdline" 2>/dev/null; then
    echo "${process#/proc/}"
    if [ "${2:-}" = kill ]; then kill -9 "${process#/proc/}"; fi
  fi
done
]=])
# Waits until processes named name run (or, with GONE, until none does), for at most 300 s by
# the clock: on a busy machine the run's start alone can take a minute. With WHILE other, a
# wait for name to run ends as soon as processes named other, once seen, have all gone, since
# nothing can start it then. (A process just started may not show its name at once.)
function(await_processes name)
  cmake_parse_arguments(A "GONE" "WHILE" "" ${ARGN})
  string(TIMESTAMP begun "%s" UTC)
  set(other_seen FALSE)
  while(TRUE)
    run(sh ${WORK_DIR}/processes.sh ${name})
    if((A_GONE AND run_output STREQUAL "") OR (NOT A_GONE AND NOT run_output STREQUAL ""))
      return()
    endif()
    if(A_WHILE)
      run(sh ${WORK_DIR}/processes.sh ${A_WHILE})
      if(NOT run_output STREQUAL "")
        set(other_seen TRUE)
      elseif(other_seen)
        file(READ ${WORK_DIR}/killed.out said)
        message(FATAL_ERROR "${A_WHILE} ended before ${name} was seen running; it said:\n${said}")
      endif()
    endif()
    string(TIMESTAMP now "%s" UTC)
    math(EXPR waited "${now} - ${begun}")
    if(waited GREATER 300)
      message(FATAL_ERROR "waited in vain for ${name} to run (or, GONE, to end): ${run_output}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.2)
  endwhile()
endfunction()
# The stand-ins of the runs before are ended by then, but their processes may take a moment
# to go; one of them seen below would be taken for one of this run's.
await_processes(standin_manager GONE)
# Started in the background by a shell, its output in a file that a failure below shows.
execute_process(COMMAND sh -c
  "\"$0\" \"$@\" >'${WORK_DIR}/killed.out' 2>&1 </dev/null & echo $! >'${WORK_DIR}/killed.pid'"
  ${WINE_RUN} ${selftest} --case hung_manager_request_is_bounded RESULT_VARIABLE status)
await_processes(standin_manager WHILE tdapi-selftest)
# The run itself first (the shell's child became it), then whatever of it is left.
file(STRINGS ${WORK_DIR}/killed.pid killed_pid)
run(kill -9 ${killed_pid})
run(sh ${WORK_DIR}/processes.sh tdapi-selftest kill)
await_processes(standin_manager GONE)
execute_process(COMMAND ${WINE_RUN} reg query "${private_tree}" RESULT_VARIABLE status
  OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  file(READ ${WORK_DIR}/killed.out said)
  message(FATAL_ERROR "the killed run's private keys are gone before a run could remove them; "
    "it said:\n${said}")
endif()
run(${WINE_RUN} ${selftest} --case version_is_1_2)
expect_unchanged("after a run that was killed and the run after it")
message(STATUS "a killed run's private keys removed by the next run")

# A window of the manager's class: the stand-in, started apart (its output to files, so that
# nothing here waits for it), and awaited by tdctl.
execute_process(COMMAND ${WINE_RUN} start /unix ${bin}/standin_manager.exe --quiet
  OUTPUT_FILE ${WORK_DIR}/standin.out ERROR_FILE ${WORK_DIR}/standin.err RESULT_VARIABLE status)
run(${WINE_RUN} ${bin}/tdctl.exe --timeout=60 --quiet wait running)
execute_process(COMMAND ${WINE_RUN} ${selftest} RESULT_VARIABLE status OUTPUT_VARIABLE said
  ERROR_VARIABLE complained)
run(${WINE_RUN} ${bin}/tdctl.exe --timeout=60 --quiet stop)
if(NOT status EQUAL 3 OR NOT complained MATCHES "${manager_class}.*Close it" OR NOT said STREQUAL "")
  message(FATAL_ERROR "with a manager window open the self-test should refuse with exit 3 and "
    "say what to close; it exited with ${status}:\n${said}${complained}")
endif()
expect_unchanged("by the refused run")
message(STATUS "refused with a manager window open, exit 3; the settings unchanged")
