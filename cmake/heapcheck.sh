#!/bin/sh
# Runs a test program under Wine's heap checking and fails on any err: line, also when the
# program itself passed. Usage: heapcheck.sh WINE-RUN PROGRAM [ARGS...]
set -u
run=$1; shift
log=$(mktemp)
WINEDEBUG=err+all,+heap "$run" "$@" 2>"$log"
status=$?
errors=$(grep -a 'err:' "$log" | head -n 20)
rm -f "$log"
if [ -n "$errors" ]; then
  echo "heap checking reported:"
  echo "$errors"
  exit 1
fi
exit $status
