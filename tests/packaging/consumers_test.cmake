# The ways of linking a program with TDAPI.dll that do without the installed CMake package, each
# building tests/packaging/consumer_c/main.c and running it under Wine:
#   pkg-config    the compile and link flags from 'pkg-config --cflags --libs tdapi' of the SDK
#   static        the same with -static, which makes ld look for libtdapi.a alone
#   pkg-static    'pkg-config --static', with -static
#   build tree    find_package(tdapi) with tdapi_DIR the build directory itself
# cmake -DBUILD_DIR= -DSOURCE_DIR= -DCOMPILER= -DTOOLCHAIN= -DGENERATOR= -DWINE_RUN= -DWORK_DIR=
#       -P consumers_test.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

# Runs program (TDAPI.dll beside it) and expects the consumer's one line of success.
function(expect_ok label program)
  run(${WINE_RUN} ${program})
  string(STRIP "${run_output}" said)
  if(NOT said STREQUAL "consumer_c: ok")
    message(FATAL_ERROR "${label}: ${program} said:\n${run_output}")
  endif()
  message(STATUS "${label}: ${said}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(sdk ${WORK_DIR}/sdk)
run_writing_build_dir(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${sdk})
set(ENV{PKG_CONFIG_PATH} ${sdk}/lib/pkgconfig)
set(ENV{PKG_CONFIG_LIBDIR} ${sdk}/lib/pkgconfig)
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

run(pkg-config --modversion tdapi)
string(STRIP "${run_output}" version)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config reports version ${version}, the project is ${VERSION}")
endif()

set(source ${SOURCE_DIR}/consumer_c/main.c)
# label | pkg-config arguments | extra link flags
set(cases
  "pkg-config|--cflags --libs|"
  "static|--cflags --libs|-static"
  "pkg-static|--static --cflags --libs|-static")
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 label)
  list(GET row 1 query)
  list(GET row 2 extra)
  separate_arguments(query UNIX_COMMAND "${query}")
  run(pkg-config ${query} tdapi)
  separate_arguments(flags UNIX_COMMAND "${run_output}")
  set(dir ${WORK_DIR}/${label})
  file(MAKE_DIRECTORY ${dir})
  run(${COMPILER} -Wall -Wextra -Werror ${source} -o ${dir}/consumer_c.exe ${flags} ${extra})
  file(COPY ${sdk}/bin/TDAPI.dll DESTINATION ${dir})
  expect_ok(${label} ${dir}/consumer_c.exe)
endforeach()

# The build directory as a package, as a developer of a program next to this one uses it.
set(build ${WORK_DIR}/build-tree)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer_c -B ${build} -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release -Dtdapi_DIR=${BUILD_DIR})
run(${CMAKE_COMMAND} --build ${build})
if(NOT EXISTS ${build}/TDAPI.dll)
  message(FATAL_ERROR "build tree: TDAPI.dll was not copied next to the program")
endif()
expect_ok("build tree" ${build}/consumer_c.exe)
