#!/bin/sh
# Runs one test in a Wine prefix of its own, so that tests run side by side: each prefix has its
# own wineserver, hence its own windows, processes and registry.
#   test-prefix.sh run TEMPLATE PREFIX COMMAND [ARGS...]
#     copies TEMPLATE (made by make-wineprefix.sh) to PREFIX afresh, starts Wine there, runs the
#     command with TDAPI_WINEPREFIX=PREFIX (which wine-run and the scripts take instead of the
#     build's prefix), then ends every process of PREFIX and its wineserver. The prefix is
#     removed when the command passed and kept for a look when it failed; the command's exit
#     status is this script's.
#   test-prefix.sh end DIR
#     ends the processes and the wineserver of every prefix in DIR (after a run that was cut off).
set -u
# shellcheck source=cmake/wine-env.sh # the file beside this one, read from the tree's root
. "$(dirname "$0")/wine-env.sh"

# A copy of the template in which only what Wine never writes after the prefix is made is shared
# through hard links: its programs, libraries and code page tables, most of the prefix's size.
# Everything else is copied, the registry and the .ini files above all: Wine rewrites those in
# place, through every link. The copy never updates itself to a newer Wine, which would rewrite
# the shared libraries: the template is made afresh instead.
copy_template() {
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  cp -al "$1" "$2" || return
  (cd "$1" && find . -type f ! \( -name '*.dll' -o -name '*.exe' -o -name '*.drv' -o \
    -name '*.sys' -o -name '*.nls' -o -name '*.ocx' -o -name '*.cpl' -o -name '*.acm' -o \
    -name '*.tlb' -o -name '*.vxd' \) -exec cp -p --remove-destination --parents -t "$2" {} +) ||
    return
  echo disable >"$2/.update-timestamp"
}

# Ends every process of a prefix, its wineserver among them, by SIGKILL, and waits until none
# is left: the processes whose environment names the prefix, looked for again until no more
# are found (a process that was being started meanwhile is found by the next look).
# wineserver -k would have the server save the registry, ask each process to end and give
# them half a second, then poll for its own end in steps of up to a quarter of a second.
end_at_once() {
  looks=0
  while :; do
    pids=$(grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3)
    [ -n "$pids" ] || break
    looks=$((looks + 1))
    if [ "$looks" -gt 50 ]; then
      # Something keeps starting in the prefix: its own server ends it the usual way.
      tdapi_wine_end "$1"
      break
    fi
    # shellcheck disable=SC2086 # one pid a word
    kill -KILL $pids 2>/dev/null
  done
  # A server gone leaves its lock free at once; this returns at once then.
  WINEPREFIX=$1 wineserver -w 2>/dev/null || true
}

case ${1:-} in
  run)
    template=$2
    prefix=$3
    shift 3
    # A server that an interrupted run left in this prefix goes before the prefix does.
    tdapi_wine_end "$prefix"
    if ! copy_template "$template" "$prefix"; then
      echo "test-prefix.sh: cannot copy $template to $prefix" >&2
      exit 1
    fi
    trap 'tdapi_wine_end "$prefix"; exit 130' INT TERM HUP
    # Wine's own processes of the prefix (its server, kept up until the end, and the services)
    # start before the test and apart from it: they inherit neither its settings (heap
    # checking, the code page) nor its output pipe, and take none of its time. The first
    # program to start in the prefix starts them; a program named by its Windows path starts
    # at once (a bare name is looked for by one more process, start.exe), and a 32-bit one is
    # what the wine command runs without starting another loader first.
    (
      unset WINEDEBUG
      tdapi_wine_env "$prefix"
      LC_ALL=C.UTF-8 wineserver -p && LC_ALL=C.UTF-8 wine 'C:\windows\syswow64\cmd.exe' /c exit
    ) </dev/null >/dev/null 2>&1
    TDAPI_WINEPREFIX=$prefix
    export TDAPI_WINEPREFIX
    "$@"
    status=$?
    if [ "$status" -eq 0 ]; then
      # The prefix goes, so its server need not save the registry nor wait for its processes
      # to end of their own accord.
      end_at_once "$prefix"
      rm -rf "$prefix"
    else
      tdapi_wine_end "$prefix"
    fi
    exit "$status"
    ;;
  end)
    for prefix in "$2"/*/; do
      [ -d "$prefix" ] && tdapi_wine_end "${prefix%/}" &
    done
    wait
    ;;
  *)
    echo "usage: test-prefix.sh run TEMPLATE PREFIX COMMAND [ARGS...] | end DIR" >&2
    exit 64
    ;;
esac
