# Test programs run under Wine, in one prefix per build directory (made once, before the tests,
# by the wine_prefix fixture) and one at a time, since they share windows and registry keys.
set(TDAPI_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TDAPI_WINE_ENV ${CMAKE_CURRENT_LIST_DIR}/wine-env.sh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TDAPI_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TDAPI_WINE_RUN})

# tdapi_add_test(NAME <name> TARGET <exe target> [ARGS ...] [ENVIRONMENT ...] [LABELS ...]
#                [HEAPCHECK] [CODEPAGE_932])
# Registers one run of a test program. CODEPAGE_932 runs it with ANSI code page 932
# (LC_ALL=ja_JP.UTF-8); HEAPCHECK runs it under WINEDEBUG=+heap and fails on any err: line.
function(tdapi_add_test)
  cmake_parse_arguments(T "HEAPCHECK;CODEPAGE_932" "NAME;TARGET;TIMEOUT" "ARGS;ENVIRONMENT;LABELS" ${ARGN})
  if(T_HEAPCHECK)
    add_test(NAME ${T_NAME}
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/heapcheck.sh ${TDAPI_WINE_RUN} $<TARGET_FILE:${T_TARGET}> ${T_ARGS})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_TARGET} ${T_ARGS})
  endif()
  set(env ${T_ENVIRONMENT})
  if(T_CODEPAGE_932)
    list(APPEND env LC_ALL=ja_JP.UTF-8)
  else()
    list(APPEND env LC_ALL=C.UTF-8)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    FIXTURES_REQUIRED wine_prefix
    RUN_SERIAL TRUE
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${env}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
