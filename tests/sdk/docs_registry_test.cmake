# The registry commands of the documents name the manager's keys as the library reads them: each
# reg line of the header, the quick start and the guides names one of the manager's keys (or
# Wine's driver key) and one of its values; a machine-wide key is given in the 32-bit view
# (/reg:32), where the 32-bit manager keeps it and both builds of the library read it; and the
# header's lines (each written over several lines there) are the registry guide's, word for word.
# cmake -DSOURCE_DIR= -P docs_registry_test.cmake
cmake_minimum_required(VERSION 3.21)
set(documents include/tdapi.h docs/SDK-README.md docs/README.md docs/guide/registry.md
  docs/guide/standin.md docs/guide/installers.md)
# The keys and their values, this test's own copy of the manager's names.
set(user "HKCU\\Software\\Elmstead Labs\\Orvin Vozuzed")
set(machine "HKLM\\Software\\Corvantide\\Vozuzed")
set(keys
  "${user}\\Core|TandrelPath"
  "${user}\\Tandrel Manager|Local Modem Network Ircomm"
  "${user}\\Transports\\TransportUSB|State"
  "${user}|"
  "${machine}\\Core|TandrelPath"
  "${machine}|"
  "HKCU\\Software\\Wine\\Drivers|Graphics")

# The reg commands of a text, one per element of out; a line of a C comment that goes on
# (" *         /d ...") is joined to the command it continues.
function(reg_lines file out)
  file(READ ${SOURCE_DIR}/${file} text)
  string(REGEX REPLACE "\n \\* +(/[a-z])" " \\1" text "${text}")
  string(REGEX REPLACE "[][;]" " " text "${text}")
  string(REGEX MATCHALL "reg (add|delete|query) [\"'][^\n]*" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(count 0)
foreach(document IN LISTS documents)
  reg_lines(${document} lines)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^reg [a-z]+ [\"']([^\"']*)[\"'](.*)$")
      message(FATAL_ERROR "${document}: cannot read the key of: ${line}")
    endif()
    set(key "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    set(known FALSE)
    foreach(row IN LISTS keys)
      string(REPLACE "|" ";" row "${row}")
      list(GET row 0 row_key)
      list(LENGTH row fields)
      set(row_values "")
      if(fields GREATER 1)
        list(GET row 1 row_values)
      endif()
      if(key STREQUAL row_key)
        set(known TRUE)
        if(rest MATCHES "/v ([A-Za-z]+)")
          string(REPLACE " " ";" values "${row_values}")
          list(FIND values "${CMAKE_MATCH_1}" found)
          if(found LESS 0)
            message(FATAL_ERROR "${document}: ${key} has no value ${CMAKE_MATCH_1}: ${line}")
          endif()
        endif()
      endif()
    endforeach()
    if(NOT known)
      message(FATAL_ERROR "${document}: not a key of the manager's: ${key}\n  ${line}")
    endif()
    if(key MATCHES "^HKLM" AND NOT rest MATCHES "/reg:32")
      message(FATAL_ERROR "${document}: a machine-wide key without /reg:32: ${line}")
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()

reg_lines(include/tdapi.h header)
reg_lines(docs/guide/registry.md guide)
if(NOT header)
  message(FATAL_ERROR "include/tdapi.h gives no reg lines")
endif()
foreach(line IN LISTS header)
  string(REGEX REPLACE " +" " " line "${line}")
  list(FIND guide "${line}" found)
  if(found LESS 0)
    message(FATAL_ERROR "the header's line is not in docs/guide/registry.md:\n  ${line}")
  endif()
endforeach()
message(STATUS "${count} reg lines name the manager's keys; the header's are the guide's")
