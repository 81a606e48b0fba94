#!/bin/sh
# Runs a test program under Wine's heap checking and fails on any err: line, also when the
# program itself passed. Usage: heapcheck.sh WINE-RUN PROGRAM [ARGS...]
set -u
run=$1; shift
log=$(mktemp)
WINEDEBUG=err+all,+heap "$run" "$@" 2>"$log"
status=$?
# A headless prefix has no display driver: the desktop's complaints about that are no heap error.
errors=$(grep -a 'err:' "$log" | grep -av 'err:winediag:\|err:systray:' | head -n 20)
rm -f "$log"
if [ -n "$errors" ]; then
  echo "heap checking reported:"
  echo "$errors"
  exit 1
fi
exit $status
