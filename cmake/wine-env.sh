# shellcheck shell=sh # sourced by sh and bash scripts alike
# The environment of every Wine process of a build, sourced by the scripts that start them:
#   . cmake/wine-env.sh && tdapi_wine_env PREFIX
# Each build directory has a prefix of its own, and each test one of its own; Wine runs headless
# and quiet (WINEDEBUG may be set by the caller: the heap-checking run sets +heap), without the
# .NET and HTML add-ons that it would otherwise offer to install. A 64-bit prefix runs the
# 32-bit and the 64-bit programs alike.
tdapi_wine_env() {
  WINEPREFIX=$1
  WINEDEBUG=${WINEDEBUG:--all}
  WINEDLLOVERRIDES="mscoree,mshtml="
  WINEARCH=win64
  export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEARCH
}

# Ends every process of a prefix and its wineserver, and waits until the server has gone: a
# server left running holds the output pipe of whoever started it. Nothing to do when none runs.
tdapi_wine_end() {
  WINEPREFIX=$1 wineserver -k 2>/dev/null || true
  WINEPREFIX=$1 wineserver -w 2>/dev/null || true
}
