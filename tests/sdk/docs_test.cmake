# The API reference made afresh from the header: Doxygen must say nothing (every public name
# documented, no broken reference), and the page of the header must describe every function
# that tdapi.def exports. No page shows an en or em dash: the sources write none, so each would be
# hyphens that Doxygen turned into one (a pasted "--timeout" would then be wrong).
# cmake -DDOXYGEN= -DDOXYFILE= -DDEF= -DWORK_DIR= -P docs_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/export_names.cmake)
tdapi_def_exports(${DEF} functions ordinals)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(READ ${DOXYFILE} config)
string(REGEX REPLACE "\nOUTPUT_DIRECTORY[^\n]*" "\nOUTPUT_DIRECTORY = ${WORK_DIR}" config "${config}")
file(WRITE ${WORK_DIR}/Doxyfile "${config}")
execute_process(COMMAND ${DOXYGEN} ${WORK_DIR}/Doxyfile
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(STRIP "${err}" err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "doxygen (${status}):\n${err}\n${out}")
endif()
set(page ${WORK_DIR}/html/tdapi_8h.html)
if(NOT EXISTS ${WORK_DIR}/html/index.html OR NOT EXISTS ${page})
  message(FATAL_ERROR "no index.html or tdapi_8h.html in ${WORK_DIR}/html")
endif()
file(READ ${page} html)
foreach(function IN LISTS functions)
  # Each function has its own detailed entry, with its description of the result codes.
  if(NOT html MATCHES "class=\"memtitle\"[^\n]*</span>${function}\\(\\)</h2>")
    message(FATAL_ERROR "${page} has no entry for ${function}")
  endif()
endforeach()
message(STATUS "doxygen: no warnings; every function has its entry")

# Two hyphens stay two hyphens on every page, in code text and elsewhere.
file(GLOB pages ${WORK_DIR}/html/*.html)
foreach(page IN LISTS pages)
  file(READ ${page} html)
  if(html MATCHES "[^\n]*(&ndash;|&mdash;|–|—)[^\n]*")
    message(FATAL_ERROR "${page} shows a dash made of hyphens:\n${CMAKE_MATCH_0}")
  endif()
endforeach()
list(LENGTH pages count)
message(STATUS "doxygen: none of the ${count} pages turns hyphens into a dash")
