#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 15) from a copy of its seed corpus. A finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
# UBSan only prints unless told to stop, and a printed report is a finding too.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The file readers' targets write every input to a file: on tmpfs that is
# several times faster than on a disk.
[ -w /dev/shm ] && export TMPDIR=/dev/shm

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for fuzzer in build/fuzz/bin/*_fuzz; do
  name=$(basename "$fuzzer")
  corpus="$work/$name"
  mkdir -p "$corpus"
  seeds="fuzz/corpus/${name%_fuzz}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzzing $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
    -artifact_prefix="$work/" "$corpus" 2>"$work/$name.log" || {
    tail -n 40 "$work/$name.log"
    echo "fuzzer $name found a problem" >&2
    exit 1
  }
  grep -E '^Done|stat::number_of_executed_units' "$work/$name.log" | tail -n 1 || true
done
