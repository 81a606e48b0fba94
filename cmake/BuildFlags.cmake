# tdapi_build_flags: the definitions and warnings that every target of the project compiles
# with (the DLL's code, the tools, the benchmarks and the tests alike). A target takes them by
# linking the interface target. GoogleTest and the examples (built as a user builds them, with
# their own strict set) stay out. The options apply to C and C++ only: windres gets the
# definitions but not the compiler's warning switches.
option(TDAPI_WERROR "Treat compiler warnings as errors (on in CI and scripts/test)" OFF)

add_library(tdapi_build_flags INTERFACE)
target_compile_definitions(tdapi_build_flags INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)
target_compile_options(tdapi_build_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wshadow>
  $<$<AND:$<BOOL:${TDAPI_WERROR}>,$<COMPILE_LANGUAGE:C,CXX>>:-Werror>)

# TDAPI_COVERAGE: an instrumented build for scripts/coverage (gcc only). Every target that takes
# these flags (the DLL, tdapi_static and the programs that link it) is compiled with --coverage
# and without optimisation, so that each line and branch of the source is counted as written,
# and linked with gcov's run time. The presets leave it off: the shipped DLL is not touched.
option(TDAPI_COVERAGE "Instrument the build for line and branch coverage (gcc --coverage)" OFF)
if(TDAPI_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "TDAPI_COVERAGE needs gcc (the mingw32 or mingw64 preset).")
  endif()
  target_compile_options(tdapi_build_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:--coverage -O0>)
  target_link_options(tdapi_build_flags INTERFACE --coverage)
endif()
