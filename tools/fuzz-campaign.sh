#!/usr/bin/env bash
# The long fuzz run: every target (or those named) under ASan and UBSan until
# it has run RUNS inputs or SECONDS have passed, JOBS targets at a time.
# Inputs that add coverage are merged into fuzz/corpus/NAME; findings are
# kept in build/fuzz/campaign/ and fail the run. Prints a Markdown table;
# --report prints it for the targets' last runs without running them (a
# campaign may be spread over several days).
#
#   tools/fuzz-campaign.sh [--runs N] [--seconds S] [--jobs J] [--report] [NAME_fuzz ...]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10000000
seconds=3600
jobs=$(nproc)
report_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --report) report_only=1; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done

if [ "$report_only" -eq 0 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
fi
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The file readers' targets write every input to a file: on tmpfs that is
# several times faster than on a disk.
[ -w /dev/shm ] && export TMPDIR=/dev/shm

if [ $# -gt 0 ]; then targets=("$@"); else
  targets=(); for f in build/fuzz/bin/*_fuzz; do targets+=("$(basename "$f")"); done
fi
work=build/fuzz/campaign
mkdir -p "$work"

run_target() {
  local name="$1" seeds="fuzz/corpus/${1%_fuzz}" dir="$work/$1"
  rm -rf "$dir"; mkdir -p "$dir/corpus" "$dir/findings"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$dir/corpus"/
  local start=$SECONDS status=0
  "build/fuzz/bin/$name" -runs="$runs" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    "$dir/corpus" >"$dir/log" 2>&1 || status=$?
  echo "$((SECONDS - start))" >"$dir/elapsed"
  echo "$status" >"$dir/status"
  if [ "$status" -eq 0 ] && [ -d "$seeds" ]; then
    "build/fuzz/bin/$name" -merge=1 -max_len=65536 "$seeds" "$dir/corpus" >"$dir/merge.log" 2>&1
  fi
}

running=0
[ "$report_only" -eq 1 ] && targets_to_run=() || targets_to_run=("${targets[@]}")
for name in "${targets_to_run[@]}"; do
  echo "fuzzing $name" >&2
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

failed=0
echo "| target | executions | seconds | coverage (cov) | features (ft) | seeds kept | findings |"
echo "|---|---|---|---|---|---|---|"
for name in "${targets[@]}"; do
  dir="$work/$name"
  if [ ! -f "$dir/status" ]; then echo "| $name | no finished run | | | | | |"; continue; fi
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")
  ft=$(grep -o 'ft: [0-9]*' "$dir/log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")
  kept=$(find "fuzz/corpus/${name%_fuzz}" -type f 2>/dev/null | wc -l)
  # A slow unit is libFuzzer's notice of an input that ran long but within
  # its time limit (on a loaded machine, often one that merely waited for
  # the processor); replaying it tells which.
  findings=$(find "$dir/findings" -type f ! -name 'slow-unit-*' | wc -l)
  [ "$(cat "$dir/status")" -ne 0 ] && findings="$findings (exit $(cat "$dir/status"))" && failed=1
  echo "| $name | $execs | $(cat "$dir/elapsed") | $cov | $ft | $kept | $findings |"
done
exit "$failed"
