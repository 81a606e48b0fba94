#!/bin/sh
# Configures a build directory from a preset, printing only what goes wrong (the configure
# log is shown when it fails). A directory made earlier with another generator (the presets
# once used Unix Makefiles) is reconfigured from scratch; its Wine prefix is kept.
# Usage: cmake/configure-build.sh PRESET BUILD_DIR [cmake arguments...]
set -eu
preset=$1
build=$2
shift 2
cache="$build/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
  rm -rf "$cache" "$build/CMakeFiles"
fi
mkdir -p "$build"
log="$build/configure.log"
if ! cmake --preset "$preset" -B "$build" "$@" >"$log" 2>&1; then
  cat "$log" >&2
  echo "configure of $build failed" >&2
  exit 1
fi
# Warnings of the configure step are shown, the rest stays in the log.
if grep -q 'CMake Warning' "$log"; then
  cat "$log" >&2
fi
