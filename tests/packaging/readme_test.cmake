# The SDK zip as a newcomer meets it, given nothing else: its documents (the snippets in them
# run in packaging_snippets).
# - Every file or folder that a document of the zip (the quick start, the user guide, the
#   guides) names (in code, where names of files are written), and every document it links, is
#   in the zip, or is one that the documents' own commands make.
# - Every document of the zip (those, the examples, the reference's pages) speaks of the zip's
#   word size: none names the compiler, the SDK's folder, the .NET platform, the MSYS2 shell,
#   the Visual Studio platform of the other word size, or calls this SDK's DLL or tdctl one of
#   the other word size.
# - The quick start's table of start-up switches gives each TD_LAUNCH_ constant of the zip's
#   header its value, the switch the library passes (the library's own table,
#   src/shared/manager_names.h) and tdctl's option, in the order of the manager's command line.
# cmake -DBUILD_DIR= -DPACKAGE_NAME= -DBITS= -DTRIPLET= -DVERSION= -DSOURCE_DIR= -DWORK_DIR=
#   -P readme_test.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run_writing_build_dir(cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/cpack)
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
# Names that are not the zip's: what the documents' commands make, and the folders and files of
# a reader's own project in the guides' examples.
set(not_the_zips bin/quick_start.exe build build/quick_start.exe build/Release myapp
  myapp/build myapp/main.cpp myapp/CMakeLists.txt myapp/build/Release bin/manager_control.exe
  bin/by_ordinal.exe bin/TdApiDemo.exe examples/nsis/tdapi-example-setup.exe)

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


# The word size: the marks of the other one.
if(BITS EQUAL 32)
  set(other_triplet x86_64-w64-mingw32)
  set(other_bits 64)
  set(other_platform x64)
  set(other_vs x64)
else()
  set(other_triplet i686-w64-mingw32)
  set(other_bits 32)
  set(other_platform x86)
  set(other_vs Win32)
endif()
string(REPLACE "." "\\." version_pattern "${VERSION}")
set(marks
  "${other_triplet}"
  "tdapi-${version_pattern}-win${other_bits}[/\\]"
  "-platform:${other_platform}"
  "<PlatformTarget>${other_platform}"
  "MINGW${other_bits}"
  "-A ${other_vs}"
  "SDK's ${other_bits}-bit"
  "the ${other_bits}-bit one, loads"
  "${other_bits}-bit Python"
  "tdctl.exe is a ${other_bits}-bit"
  "build this as a ${other_bits}-bit")
file(GLOB_RECURSE zip_documents RELATIVE ${sdk} ${sdk}/README.md ${sdk}/doc/*.md
  ${sdk}/doc/*.html ${sdk}/examples/*)
set(own_triplet_seen 0)
foreach(document IN LISTS zip_documents)
  file(READ ${sdk}/${document} text)
  foreach(mark IN LISTS marks)
    if(text MATCHES "[^\n]*${mark}[^\n]*")
      message(FATAL_ERROR "${document} of the ${BITS}-bit zip speaks of the ${other_bits}-bit one:\n${CMAKE_MATCH_0}")
    endif()
  endforeach()
  string(FIND "${text}" "${TRIPLET}-" at)
  if(at GREATER_EQUAL 0)
    math(EXPR own_triplet_seen "${own_triplet_seen} + 1")
  endif()
endforeach()
list(LENGTH zip_documents count)
if(own_triplet_seen LESS 3)
  message(FATAL_ERROR "only ${own_triplet_seen} documents of the zip name its compiler ${TRIPLET}-")
endif()
message(STATUS "the zip's ${count} documents speak of its word size, ${BITS} bits")

# The start-up switches: the header's constants, the library's switch texts in their order.
file(STRINGS ${sdk}/include/tdapi.h launch_lines REGEX "^#define TD_LAUNCH_[A-Z0-9]+ +0x")
file(READ ${SOURCE_DIR}/src/shared/manager_names.h names)
if(NOT names MATCHES "kLaunchSwitches\\[\\] = {([^}]*(}[^}]*)*)};")
  message(FATAL_ERROR "src/shared/manager_names.h has no table kLaunchSwitches")
endif()
string(REGEX MATCHALL "{TD_LAUNCH_[A-Z0-9]+, [A-Z_0-9]+, \" -[a-z0-9]+\"}" switches "${CMAKE_MATCH_1}")
file(READ ${sdk}/README.md readme)
set(last -1)
foreach(switch IN LISTS switches)
  string(REGEX MATCH "{(TD_LAUNCH_[A-Z0-9]+), [A-Z_0-9]+, \" (-[a-z0-9]+)\"}" parts "${switch}")
  set(constant ${CMAKE_MATCH_1})
  set(text ${CMAKE_MATCH_2})
  string(SUBSTRING "${text}" 1 -1 option)
  set(value "")
  foreach(line IN LISTS launch_lines)
    if(line MATCHES "^#define ${constant} +0x([0-9A-Fa-f]+)")
      set(value ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(value STREQUAL "")
    message(FATAL_ERROR "the header has no ${constant}")
  endif()
  set(row "| `${constant}` | 0x${value} | ` ${text}` | `--${option}` |")
  string(FIND "${readme}" "${row}" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.md has no row of the start-up switches: ${row}")
  endif()
  if(at LESS last)
    message(FATAL_ERROR "README.md lists ${constant} out of the command line's order")
  endif()
  set(last ${at})
endforeach()
list(LENGTH switches switch_count)
list(LENGTH launch_lines constant_count)
if(switch_count EQUAL 0 OR NOT switch_count EQUAL constant_count)
  message(FATAL_ERROR "${constant_count} TD_LAUNCH_ constants, ${switch_count} switches of the library")
endif()
message(STATUS "README.md: a row for each of the ${switch_count} start-up switches, in order")
