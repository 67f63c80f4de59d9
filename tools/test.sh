#!/usr/bin/env bash
# The whole check on a fresh Debian machine: install, build, format check,
# brief fuzzing of every parser, then every test.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/bootstrap.sh
tools/format.sh --check

cmake --preset dev
cmake --build --preset dev

tools/fuzz.sh "${FUZZ_SECONDS:-15}"

ctest --preset dev -j2
