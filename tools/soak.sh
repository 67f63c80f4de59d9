#!/usr/bin/env bash
# soak.sh [--minutes N] [--preset dev|asan|release] [--bin DIR] [--keep DIR] [--counts-only]
#         [--seed N]:
# the soak run of the station against the simulators (tools/soak/soak.py),
# 60 minutes unless told, with the programs of build/PRESET/bin (or DIR). Prints the
# table of its proofs and exits 1 when one fails. Build first:
#   cmake --build --preset dev --target vestra-m cardreader-sim videoserver-sim msgclient recdb hgdtool
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec python3 "$root/tools/soak/soak.py" "$@"
