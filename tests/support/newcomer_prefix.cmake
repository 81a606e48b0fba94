# Wine as a newcomer's prefix has it, for the test scripts that run the stand-in where a
# newcomer first meets it: the test's own prefix (TDAPI_WINEPREFIX, which test-prefix.sh made
# for it), without the null graphics driver, with no display, its processes ended so that its
# desktop starts afresh.
#   test_prefix_wine() points this script's Wine at the test's prefix, quiet and headless
#   newcomer_prefix()  does that and removes the driver
#   end_prefix()       ends the prefix's processes and waits for them
function(end_prefix)
  execute_process(COMMAND wineserver -k RESULT_VARIABLE ignored ERROR_QUIET)
  execute_process(COMMAND wineserver -w RESULT_VARIABLE ignored ERROR_QUIET)
endfunction()

function(test_prefix_wine)
  if(NOT DEFINED ENV{TDAPI_WINEPREFIX})
    message(FATAL_ERROR "no TDAPI_WINEPREFIX: run the test through ctest (test-prefix.sh)")
  endif()
  set(ENV{WINEPREFIX} $ENV{TDAPI_WINEPREFIX})
  set(ENV{WINEDEBUG} -all)
  set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
  unset(ENV{DISPLAY})
  unset(ENV{WAYLAND_DISPLAY})
endfunction()

function(newcomer_prefix)
  test_prefix_wine()
  set(ENV{WINEARCH} win64)
  execute_process(COMMAND wine reg delete "HKCU\\Software\\Wine\\Drivers" /v Graphics /f
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  end_prefix()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the prefix $ENV{TDAPI_WINEPREFIX} has no graphics driver setting to remove")
  endif()
endfunction()
