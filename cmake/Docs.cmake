# The API reference: Doxygen makes HTML from the public header and the pages of docs/ (the
# index, a page per function, the result codes, the guides; target 'docs', part of every build
# where Doxygen is installed), shipped in the SDK under doc/, with a search of the pages' words
# made beside it (cmake/docs-search-index.cmake). Any Doxygen warning, an
# undocumented public name among them, fails the build.
find_package(Doxygen QUIET)
set(TDAPI_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
find_program(TDAPI_SED sed)
if(DOXYGEN_FOUND AND TDAPI_SED)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${CMAKE_BINARY_DIR}/Doxyfile @ONLY)
  # The user guide and the guides as the SDK ships them, written for its word size.
  file(GLOB _doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/reference/*)
  foreach(_guide IN LISTS TDAPI_SDK_GUIDES)
    list(APPEND _doc_pages ${TDAPI_SDK_DIR}/doc/${_guide})
  endforeach()
  add_custom_command(
    OUTPUT ${TDAPI_DOC_DIR}/html/index.html
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${TDAPI_DOC_DIR}/html
    COMMAND ${DOXYGEN_EXECUTABLE} ${CMAKE_BINARY_DIR}/Doxyfile
    COMMAND ${CMAKE_COMMAND} -DHTML_DIR=${TDAPI_DOC_DIR}/html
      -DSEARCH_SOURCES=${PROJECT_SOURCE_DIR}/docs/search
      -P ${PROJECT_SOURCE_DIR}/cmake/docs-search-index.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/include/tdapi.h ${PROJECT_SOURCE_DIR}/docs/mainpage.dox
      ${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_SOURCE_DIR}/docs/code-dashes.sed
      ${PROJECT_SOURCE_DIR}/cmake/docs-search-index.cmake ${PROJECT_SOURCE_DIR}/docs/search/words.html
      ${PROJECT_SOURCE_DIR}/docs/search/words_box.js
      ${TDAPI_SDK_DIR}/doc/README.md ${_doc_pages}
    COMMENT "API reference (Doxygen)"
    VERBATIM)
  add_custom_target(docs ALL DEPENDS ${TDAPI_DOC_DIR}/html/index.html)
  install(DIRECTORY ${TDAPI_DOC_DIR}/html/ DESTINATION doc)
else()
  message(WARNING "Doxygen or sed not found (scripts/setup installs Doxygen): no API "
    "reference, and the SDK lacks doc/.")
endif()
