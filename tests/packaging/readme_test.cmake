# The SDK zip as a newcomer meets it, given nothing else: its documents and the commands of its
# README, run as written.
# - Every file or folder that a document of the zip (the quick start, the user guide, the
#   guides) names (in code, where names of files are written), and every document it links, is
#   in the zip, or is one that the README's own commands make.
# - Every shell block of the README runs, in order, in the unpacked zip: each build makes its
#   program, which needs no DLL but TDAPI.dll and the system's; the stand-in block, run in a
#   Wine prefix from which the null graphics driver has been removed (as a newcomer's prefix
#   lacks it), has the quick start program say what the README says.
# cmake -DBUILD_DIR= -DPACKAGE_NAME= -DTRIPLET= -DWORK_DIR= -P readme_test.cmake  (under
# test-prefix.sh, whose prefix for the test it changes)
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/newcomer_prefix.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run(cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/cpack)
file(MAKE_DIRECTORY ${WORK_DIR}/unzipped)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/cpack/${PACKAGE_NAME}.zip
  WORKING_DIRECTORY ${WORK_DIR}/unzipped RESULT_VARIABLE status)
set(sdk ${WORK_DIR}/unzipped/${PACKAGE_NAME})
if(NOT status EQUAL 0 OR NOT EXISTS ${sdk}/README.md)
  message(FATAL_ERROR "${PACKAGE_NAME}.zip could not be unpacked, or has no README.md")
endif()

# The documents a user of the zip reads: the quick start, the user guide and the guides.
file(GLOB guides RELATIVE ${sdk} ${sdk}/doc/guide/*.md)
set(documents README.md doc/README.md ${guides})
# Names that are not the zip's: what the README's commands make, and the folders of a reader's
# own project in the guides' examples.
set(not_the_zips bin/quick_start.exe build build/quick_start.exe build/Release myapp
  myapp/build)

# The code of a Markdown text: its fenced blocks of commands and its `spans`, one piece per
# line of out. Blocks of C or C++ are programs, whose backslashes are escapes, not folders.
function(code_of text out)
  set(code "")
  string(REGEX MATCHALL "```[a-z]*\n([^`]|`[^`]|``[^`])*```" blocks "${text}")
  foreach(block IN LISTS blocks)
    if(NOT block MATCHES "^```(c|cpp)\n")
      string(APPEND code "${block}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "```[a-z]*\n([^`]|`[^`]|``[^`])*```" "" prose "${text}")
  string(REGEX MATCHALL "`[^`\n]+`" spans "${prose}")
  foreach(span IN LISTS spans)
    string(APPEND code "${span}\n")
  endforeach()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

foreach(document IN LISTS documents)
  file(READ ${sdk}/${document} text)
  # Its links to other documents, [text](target), before the brackets go (a list of texts
  # that hold brackets does not split as it should).
  string(REPLACE "](" " ->(" linked "${text}")
  string(REGEX MATCHALL " ->\\([^)#: \n]+\\)" links "${linked}")
  # Lists in CMake split at ';' and stumble on '[' and ']': none of them is part of a name.
  string(REGEX REPLACE "[][;]" " " text "${text}")
  code_of("${text}" code)
  # Not names of the zip's files: registry keys, absolute paths, options that begin with '/';
  # a variable before a name ($PWD/lib, %CD%\bin, $PLUGINSDIR\TDAPI.dll) names a folder of the
  # reader's.
  string(REGEX REPLACE "[\"'`]HK[^\"'`\n]*[\"'`]" " " code "${code}")
  string(REGEX REPLACE "[A-Za-z]:[/\\\\][^ \"'`\n]*" " " code "${code}")
  string(REGEX REPLACE "(^|[ \n\"'`(=])/[^ \"'`\n]*" " " code "${code}")
  string(REGEX REPLACE "(\\$[{]?[A-Za-z_][A-Za-z0-9_]*[}]?|%[A-Za-z_]+%)[/\\\\]" "" code "${code}")
  string(REGEX MATCHALL "[A-Za-z0-9_.+-]+([/\\\\][A-Za-z0-9_.+-]+)+[/\\\\]?" names "${code}")
  list(REMOVE_DUPLICATES names)
  set(checked 0)
  foreach(name IN LISTS names)
    string(REPLACE "\\" "/" path "${name}")
    string(REGEX REPLACE "/$" "" path "${path}")
    list(FIND not_the_zips "${path}" theirs)
    if(theirs GREATER_EQUAL 0)
      continue()
    endif()
    if(NOT EXISTS ${sdk}/${path})
      message(FATAL_ERROR "${document} names ${name}, which the zip does not hold")
    endif()
    math(EXPR checked "${checked} + 1")
  endforeach()
  # Its links to other documents lead to files of the zip.
  get_filename_component(folder ${document} DIRECTORY)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^ ->\\((.*)\\)$" "\\1" target "${link}")
    if(NOT EXISTS ${sdk}/${folder}/${target})
      message(FATAL_ERROR "${document} links ${target}, which the zip does not hold")
    endif()
    math(EXPR checked "${checked} + 1")
  endforeach()
  if(checked EQUAL 0)
    message(FATAL_ERROR "${document}: no names of files found to check")
  endif()
  message(STATUS "${document}: the ${checked} names of files and folders it gives are in the zip")
endforeach()

# The programs' imports: nothing a user has to ship but TDAPI.dll.
function(expect_only_tdapi program)
  if(NOT EXISTS ${program})
    message(FATAL_ERROR "the README's commands made no ${program}")
  endif()
  run(${TRIPLET}-objdump -p ${program})
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${run_output}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "DLL Name: *" "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|msvcrt|tdapi)\\.dll$")
      message(FATAL_ERROR "${program} needs ${dll} beside it")
    endif()
  endforeach()
endfunction()

# The stand-in block runs in a prefix as a newcomer's is, without the null graphics driver.
newcomer_prefix()
unset(ENV{PKG_CONFIG_LIBDIR})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

file(READ ${sdk}/README.md readme)
string(REGEX REPLACE "[][;]" " " flat "${readme}")
string(REGEX MATCHALL "```sh\n([^`]|`[^`]|``[^`])*```" blocks "${flat}")
list(LENGTH blocks count)
if(count LESS 2)
  message(FATAL_ERROR "README.md has ${count} shell blocks: no build, or no try with the stand-in")
endif()
# Each block is cut from the text as it is, so that no character of a command is lost to the
# list handling above.
set(said "")
foreach(index RANGE 1 ${count})
  string(FIND "${readme}" "```sh\n" at)
  math(EXPR at "${at} + 6")
  string(SUBSTRING "${readme}" ${at} -1 readme)
  string(FIND "${readme}" "```" end)
  string(SUBSTRING "${readme}" 0 ${end} commands)
  string(SUBSTRING "${readme}" ${end} -1 readme)
  file(WRITE ${WORK_DIR}/block_${index}.sh "${commands}")
  set(kind other)
  if(commands MATCHES "-o bin/quick_start.exe")
    set(kind gcc)
    file(REMOVE ${sdk}/bin/quick_start.exe)
  elseif(commands MATCHES "cmake --build build")
    set(kind cmake)
    file(REMOVE_RECURSE ${sdk}/build)
  elseif(commands MATCHES "wine bin/quick_start.exe")
    set(kind stand-in)
  else()
    message(FATAL_ERROR "block ${index} is neither a build nor the try with the stand-in:\n${commands}")
  endif()
  execute_process(COMMAND sh -e -x ${WORK_DIR}/block_${index}.sh WORKING_DIRECTORY ${sdk}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
  if(NOT status EQUAL 0)
    end_prefix()
    message(FATAL_ERROR "the README's shell block ${index} failed (${status}):\n${commands}\n${out}${err}")
  endif()
  if(kind STREQUAL "gcc")
    expect_only_tdapi(${sdk}/bin/quick_start.exe)
    message(STATUS "block ${index}: bin/quick_start.exe, needing only TDAPI.dll")
  elseif(kind STREQUAL "cmake")
    expect_only_tdapi(${sdk}/build/quick_start.exe)
    if(NOT EXISTS ${sdk}/build/TDAPI.dll)
      message(FATAL_ERROR "block ${index}: CMake did not copy TDAPI.dll next to the program")
    endif()
    message(STATUS "block ${index}: build/quick_start.exe with TDAPI.dll beside it")
  else()
    string(APPEND said "${out}")
    message(STATUS "block ${index}: the stand-in tried:\n${out}")
  endif()
endforeach()
end_prefix()

foreach(line "manager: not running" "usb on: done (0x00000000)" "restart: done (0x00000000)")
  string(FIND "${said}" "${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "with the stand-in, quick_start did not say '${line}':\n${said}")
  endif()
endforeach()
message(STATUS "the README's ${count} shell blocks ran as written")
