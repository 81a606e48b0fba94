# shellcheck shell=bash # sourced by scripts/test and scripts/fuzz
# The native sanitizer build's steps: building the fuzz targets of tests/native, running a
# target on its corpus, and reading what a run found and covered.
# Every target has its seed corpus in tests/native/corpus/<target> and its dictionary in
# tests/native/dict/<target>.dict.

# How long one input may take by the clock before libFuzzer reports it as a hang. The slowest
# seeds take about 3 s each on an idle machine and over 15 s on a heavily loaded one, so the
# bound sits far above both; a run that spins for ever in a process of its own is cut off
# sooner, by the processor time it takes (tdctl_fuzz says how).
native_timeout=600

# native_build SOURCE_DIR BUILD_DIR JOBS COVERAGE(ON|OFF): configures (once) and builds, quietly.
native_build() {
  local source_dir=$1 build=$2 jobs=$3 coverage=$4 log
  mkdir -p "$build"
  log=$build/configure.log
  if [ ! -f "$build/build.ninja" ] &&
     ! cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
           -DTDAPI_NATIVE_COVERAGE="$coverage" >"$log" 2>&1; then
    cat "$log" >&2
    echo "configure of $build failed" >&2
    return 1
  fi
  cmake --build "$build" -j"$jobs" -- --quiet | sed '/^ninja: no work to do\.$/d'
  return "${PIPESTATUS[0]}"
}

# native_replay TARGET_BINARY SOURCE_DIR WORK_DIR: runs every seed of the target once.
native_replay() {
  local binary=$1 source_dir=$2 work=$3 name
  name=$(basename "$binary")
  mkdir -p "$work"
  "$binary" -runs=0 -timeout="$native_timeout" -artifact_prefix="$work/" "$source_dir/corpus/$name"
}

# native_fuzz TARGET_BINARY SOURCE_DIR WORK_DIR SECONDS: fuzzes from the seeds into
# WORK_DIR/corpus (the seeds stay as they are); a finding is written to WORK_DIR and ends the
# run with a non-zero status.
native_fuzz() {
  local binary=$1 source_dir=$2 work=$3 seconds=$4 name
  name=$(basename "$binary")
  mkdir -p "$work/corpus"
  "$binary" -max_total_time="$seconds" -timeout="$native_timeout" -rss_limit_mb=2560 \
    -print_final_stats=1 -dict="$source_dir/dict/$name.dict" -artifact_prefix="$work/" \
    "$work/corpus" "$source_dir/corpus/$name"
}

# native_stats LOG: executions, edges, features and corpus (files/bytes) of a fuzzing run.
native_stats() {
  local log=$1 runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  cov=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n1 |
        sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\/[0-9]*[A-Za-z]*\).*/\1 \2 \3/p')
  # shellcheck disable=SC2086 # the three figures are meant to be split
  printf '%12s %8s %8s %14s' "${runs:-?}" ${cov:-? ? ?}
}

# native_line_coverage COVERAGE_BINARY SOURCE_DIR WORK_DIR: replays WORK_DIR/corpus and the
# seeds in the coverage build and prints the lines and branches covered of src/ and tools/tdctl/.
native_line_coverage() {
  local binary=$1 source_dir=$2 work=$3 root total name
  name=$(basename "$binary")
  root=$(cd "$source_dir/../.." && pwd)
  rm -f "$work"/cov-*.profraw
  LLVM_PROFILE_FILE="$work/cov-%p.profraw" "$binary" -runs=0 -timeout="$native_timeout" \
    "$work/corpus" "$source_dir/corpus/$name" >/dev/null 2>&1 || true
  if ! llvm-profdata-14 merge -sparse "$work"/cov-*.profraw -o "$work/cov.profdata" 2>/dev/null; then
    echo "no coverage data"
    return 0
  fi
  total=$(llvm-cov-14 report "$binary" -instr-profile="$work/cov.profdata" \
            "$root/src" "$root/tools/tdctl" 2>/dev/null | sed -n 's/^TOTAL[[:space:]]*//p')
  # shellcheck disable=SC2086 # the report's columns are meant to be split
  set -- $total
  # Regions (3), functions (3), lines (3), branches (3).
  echo "lines $(($7 - $8))/$7 ($9), branches ${12}"
}

# native_union_coverage COVERAGE_DIR SOURCE_DIR WORK_DIR...: the lines and branches of src/ and
# tools/tdctl/ that any target covered (after native_line_coverage ran for each).
native_union_coverage() {
  local coverage=$1 source_dir=$2 root total objects=() work
  shift 2
  root=$(cd "$source_dir/../.." && pwd)
  for work in "$@"; do objects+=(-object "$coverage/$(basename "$work")"); done
  llvm-profdata-14 merge -sparse "${@/%//cov.profdata}" -o "$coverage/union.profdata" 2>/dev/null || return 0
  total=$(llvm-cov-14 report "${objects[@]:1}" -instr-profile="$coverage/union.profdata" \
            "$root/src" "$root/tools/tdctl" 2>/dev/null | sed -n 's/^TOTAL[[:space:]]*//p')
  # shellcheck disable=SC2086 # the report's columns are meant to be split
  set -- $total
  echo "lines $(($7 - $8))/$7 ($9), branches ${12}"
}

# native_findings WORK_DIR: names what a run left and how to run it again.
native_findings() {
  local work=$1 file found=0
  for file in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$file" ] || continue
    found=1
    echo "  finding: $file"
    echo "    again: $(dirname "$(dirname "$work")")/$(basename "$work") $file"
  done
  if [ "$found" -eq 0 ]; then echo "  (no input was left; see $work/fuzz.log)"; fi
}
