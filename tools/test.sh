#!/usr/bin/env bash
# The README's test command on a fresh Debian machine: installs what the
# build and the tests need, builds the dev preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/bootstrap.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev -j2
