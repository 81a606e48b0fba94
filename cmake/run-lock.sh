# shellcheck shell=bash # sourced by the scripts that build or run Wine in a build root
# One run at a time in a build root. Two runs there break each other: each ends the Wine
# processes of every test prefix of its builds when it stops, makes the prefix template afresh
# under the other's tests, rebuilds the programs they run and shares fixed paths with them. A
# script that builds or runs in the root calls, before anything else,
#   tdapi_one_run_at_a_time ROOT SCRIPT "$@"
# (ROOT relative to the tree's root or absolute, SCRIPT the script's own absolute path), which
# runs the script again under flock(1) holding ROOT/.run-lock until it ends, or returns at once
# when this run already holds it. A second run waits for the first and says so.
# flock -o keeps the lock out of everything the script starts, so a process left running (a
# wineserver, a stand-in) never holds it after the script has ended.
tdapi_one_run_at_a_time() {
  local root=$1
  shift
  case $root in
    /*) ;;
    *) root=$PWD/$root ;;
  esac
  [ "${TDAPI_RUN_LOCK:-}" = "$root" ] && return 0
  mkdir -p "$root"
  local lock=$root/.run-lock status=0
  flock -n -E 75 "$lock" true || status=$?
  if [ "$status" = 75 ]; then
    echo "$(basename "$1"): another run is using $root; waiting until it ends" >&2
  fi
  TDAPI_RUN_LOCK=$root exec flock -o "$lock" "$@"
}
