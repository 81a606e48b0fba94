# The installed package as a consumer meets it: 'cmake --install' of this build into a fresh
# prefix, the layout there, a C and a C++ consumer configured with find_package(tdapi) and the
# same toolchain, built and run under Wine; then 'cpack', whose archive must hold the same
# files (licence, changelog, README, API reference, .def and .pc among them) and serve a
# consumer where it is unpacked.
# cmake -DBUILD_DIR= -DSOURCE_DIR= -DTOOLCHAIN= -DGENERATOR= -DWINE_RUN= -DWORK_DIR=
#       -DPACKAGE_NAME= [-DPDB=ON] -P package_test.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(sdk ${WORK_DIR}/sdk)
run_writing_build_dir(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${sdk})

# Every file but the API reference, whose pages are Doxygen's to name: of those, the start page,
# the header's page, a function's and the result codes' pages, a guide and the search's data
# must be there.
set(expected
  README.md LICENSE CHANGELOG.md
  bin/TDAPI.dll bin/tdctl.exe bin/standin_manager.exe bin/tdapi-selftest.exe
  debug/TDAPI.dll.debug include/tdapi.h
  lib/libtdapi.dll.a lib/libtdapi.a lib/TDAPI.lib lib/tdapi.def lib/pkgconfig/tdapi.pc
  lib/cmake/tdapi/tdapiConfig.cmake lib/cmake/tdapi/tdapiConfigVersion.cmake
  examples/manager_control.c examples/by_ordinal.c examples/install.bat
  examples/csharp/TdApi.cs examples/csharp/TdApiDemo.cs
  examples/nsis/install.nsi examples/nsis/tdapi.nsh
  examples/quick_start/quick_start.c examples/quick_start/CMakeLists.txt)
# A build with a PDB ships it beside the DLL.
if(PDB)
  list(APPEND expected bin/TDAPI.pdb)
endif()
set(expected_doc doc/index.html doc/tdapi_8h.html doc/codes.html doc/fn_SetAppStatus.html
  doc/md_README.html doc/md_guide_installers.html doc/search/searchdata.js doc/README.md)
file(GLOB guides RELATIVE ${SOURCE_DIR}/../../docs/guide ${SOURCE_DIR}/../../docs/guide/*.md)
foreach(guide IN LISTS guides)
  list(APPEND expected_doc doc/guide/${guide})
endforeach()
list(SORT expected)

# The files under root, apart from doc/, in out; fails when a page of expected_doc is missing.
function(sdk_files root out)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/*)
  list(FILTER files EXCLUDE REGEX "^doc/")
  list(SORT files)
  foreach(page ${expected_doc})
    if(NOT EXISTS ${root}/${page})
      message(FATAL_ERROR "${root} has no ${page}")
    endif()
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

sdk_files(${sdk} installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files:\n  ${installed}\nexpected:\n  ${expected}")
endif()
message(STATUS "installed: ${installed} and doc/")

# Configures, builds and runs one consumer against the package in prefix.
function(consumer name prefix build)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/${name} -B ${build} -G ${GENERATOR}
      -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
      -Dtdapi_DIR=${prefix}/lib/cmake/tdapi)
  run(${CMAKE_COMMAND} --build ${build})
  if(NOT EXISTS ${build}/TDAPI.dll)
    message(FATAL_ERROR "${name}: TDAPI.dll was not copied next to the program")
  endif()
  run(${WINE_RUN} ${build}/${name}.exe)
  string(STRIP "${run_output}" said)
  if(NOT said STREQUAL "${name}: ok")
    message(FATAL_ERROR "${name} against ${prefix} said:\n${run_output}")
  endif()
  message(STATUS "${said} (${prefix})")
endfunction()

consumer(consumer_c ${sdk} ${WORK_DIR}/consumer_c)
consumer(consumer_cxx ${sdk} ${WORK_DIR}/consumer_cxx)

run_writing_build_dir(cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/cpack)
set(archive ${WORK_DIR}/cpack/${PACKAGE_NAME}.zip)
if(NOT EXISTS ${archive})
  message(FATAL_ERROR "cpack made no ${archive}")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/unzipped)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive}
  WORKING_DIRECTORY ${WORK_DIR}/unzipped RESULT_VARIABLE status)
set(unzipped ${WORK_DIR}/unzipped/${PACKAGE_NAME})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${archive} could not be unpacked")
endif()
sdk_files(${unzipped} zipped)
if(NOT zipped STREQUAL expected)
  message(FATAL_ERROR "${archive} holds:\n  ${zipped}\nexpected:\n  ${expected}")
endif()
message(STATUS "${PACKAGE_NAME}.zip: the same layout")

# The archive is usable where it is unpacked: the package finds its files relative to itself.
consumer(consumer_c ${unzipped} ${WORK_DIR}/consumer_c_unzipped)
