# The release's version is written once, as TDAPI_VERSION_MAJOR/MINOR/PATCH in the public
# header, where programs test it at compile time; the build reads it from there (before
# project(), which takes it as PROJECT_VERSION) and is configured again when the header changes.
get_filename_component(TDAPI_HEADER ${CMAKE_CURRENT_LIST_DIR}/../include/tdapi.h ABSOLUTE)
file(STRINGS ${TDAPI_HEADER} _version_lines REGEX "^#define TDAPI_VERSION_(MAJOR|MINOR|PATCH) ")
set(TDAPI_HEADER_VERSION)
foreach(_part MAJOR MINOR PATCH)
  if(NOT _version_lines MATCHES "#define TDAPI_VERSION_${_part} +([0-9]+)")
    message(FATAL_ERROR "${TDAPI_HEADER} defines no TDAPI_VERSION_${_part}")
  endif()
  list(APPEND TDAPI_HEADER_VERSION ${CMAKE_MATCH_1})
endforeach()
list(JOIN TDAPI_HEADER_VERSION "." TDAPI_HEADER_VERSION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TDAPI_HEADER})
