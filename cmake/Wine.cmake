# Programs of the build run under Wine. wine-run runs one in the build directory's own prefix
# (for a developer's use; scripts/demo and scripts/bench make it), or in the prefix that
# TDAPI_WINEPREFIX names. Each test runs in a prefix of its own, a copy of a template made once
# per build directory (by the wine_prefix fixture), so that the tests run side by side.
set(TDAPI_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# scripts/test makes the template while the build runs, under the same name.
set(TDAPI_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wineprefix-template)
set(TDAPI_TEST_PREFIXES ${CMAKE_BINARY_DIR}/wineprefixes)
set(TDAPI_TEST_PREFIX ${CMAKE_CURRENT_LIST_DIR}/test-prefix.sh)
set(TDAPI_WINE_ENV ${CMAKE_CURRENT_LIST_DIR}/wine-env.sh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TDAPI_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TDAPI_WINE_RUN})

# tdapi_add_wine_test(NAME <name> COMMAND <command> [<arg>...] [TIMEOUT <s>] [COST <s>]
#                     [PROCESSORS <n>] [ENVIRONMENT ...] [LABELS ...])
# Registers a test that runs Windows programs (through wine-run, or scripts that use it) in a
# prefix of its own. TIMEOUT defaults to 300 s. COST is about how long the test takes, so that a
# parallel run starts the long tests first also before ctest has timed them. PROCESSORS is the
# share of ctest's jobs (-j) that the test counts for: a suite runs more tests than there are
# processors, since most of them mostly wait, and a test that keeps a processor busy all along
# (a heap-checked run), or whose bounded waits must not be stretched by others, counts for 2.
function(tdapi_add_wine_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;COST;PROCESSORS" "COMMAND;ENVIRONMENT;LABELS" ${ARGN})
  add_test(NAME ${T_NAME}
    COMMAND ${TDAPI_TEST_PREFIX} run ${TDAPI_WINE_TEMPLATE} ${TDAPI_TEST_PREFIXES}/${T_NAME}
      ${T_COMMAND})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    FIXTURES_REQUIRED wine_prefix
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${T_ENVIRONMENT}")
  foreach(property COST PROCESSORS LABELS)
    if(T_${property})
      set_tests_properties(${T_NAME} PROPERTIES ${property} "${T_${property}}")
    endif()
  endforeach()
endfunction()

# tdapi_add_test(NAME <name> TARGET <exe target> [ARGS ...] [ENVIRONMENT ...] [LABELS ...]
#                [TIMEOUT <s>] [COST <s>] [PROCESSORS <n>] [SHARDS <n>] [HEAPCHECK]
#                [CODEPAGE_932])
# Registers one run of a test program in a prefix of its own. CODEPAGE_932 runs it with ANSI
# code page 932 (LC_ALL=ja_JP.UTF-8); HEAPCHECK runs it under WINEDEBUG=+heap and fails on any
# err: line, and counts it for 2 processors (PROCESSORS). SHARDS splits a long program into n
# tests <name>_1 ... <name>_n that run side by side, each with its share of the program's tests
# (GoogleTest's sharding) and COST.
function(tdapi_add_test)
  cmake_parse_arguments(T "HEAPCHECK;CODEPAGE_932" "NAME;TARGET;TIMEOUT;COST;PROCESSORS;SHARDS"
    "ARGS;ENVIRONMENT;LABELS" ${ARGN})
  set(command ${TDAPI_WINE_RUN} $<TARGET_FILE:${T_TARGET}> ${T_ARGS})
  if(T_HEAPCHECK)
    list(PREPEND command ${PROJECT_SOURCE_DIR}/cmake/heapcheck.sh)
    if(NOT T_PROCESSORS)
      set(T_PROCESSORS 2)
    endif()
  endif()
  set(env ${T_ENVIRONMENT})
  if(T_CODEPAGE_932)
    list(APPEND env LC_ALL=ja_JP.UTF-8)
  else()
    list(APPEND env LC_ALL=C.UTF-8)
  endif()
  if(NOT T_SHARDS)
    tdapi_add_wine_test(NAME ${T_NAME} COMMAND ${command} TIMEOUT ${T_TIMEOUT} COST ${T_COST}
      PROCESSORS ${T_PROCESSORS} ENVIRONMENT ${env} LABELS ${T_LABELS})
    return()
  endif()
  if(T_COST)
    math(EXPR T_COST "(${T_COST} + ${T_SHARDS} - 1) / ${T_SHARDS}")
  endif()
  foreach(shard RANGE 1 ${T_SHARDS})
    math(EXPR index "${shard} - 1")
    tdapi_add_wine_test(NAME ${T_NAME}_${shard} COMMAND ${command} TIMEOUT ${T_TIMEOUT}
      COST ${T_COST} PROCESSORS ${T_PROCESSORS} LABELS ${T_LABELS}
      ENVIRONMENT ${env} GTEST_TOTAL_SHARDS=${T_SHARDS} GTEST_SHARD_INDEX=${index})
  endforeach()
endfunction()
