# Wine as a newcomer's prefix has it, for the test scripts that run the stand-in where a
# newcomer first meets it: a copy of the build's prefix (so that a failure cannot leave the
# prefix of the other tests without its driver), without the null graphics driver, with no
# display, its processes ended so that its desktop starts afresh.
#   newcomer_prefix(PREFIX COPY)  makes the copy and points this script's Wine at it
#   end_prefix()                  ends the copy's processes and waits for them
function(end_prefix)
  execute_process(COMMAND wineserver -k RESULT_VARIABLE ignored ERROR_QUIET)
  execute_process(COMMAND wineserver -w RESULT_VARIABLE ignored ERROR_QUIET)
endfunction()

function(newcomer_prefix prefix copy)
  execute_process(COMMAND cp -a --reflink=auto ${prefix} ${copy} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot copy the prefix ${prefix}")
  endif()
  set(ENV{WINEPREFIX} ${copy})
  set(ENV{WINEDEBUG} -all)
  set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
  set(ENV{WINEARCH} win64)
  unset(ENV{DISPLAY})
  unset(ENV{WAYLAND_DISPLAY})
  execute_process(COMMAND wine reg delete "HKCU\\Software\\Wine\\Drivers" /v Graphics /f
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  end_prefix()
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE ${copy})
    message(FATAL_ERROR "the copy of ${prefix} has no graphics driver setting to remove")
  endif()
endfunction()
