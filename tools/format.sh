#!/usr/bin/env bash
# Formats every tracked C++ file in place; with --check, fails on any difference.
# The version is pinned to the one bootstrap installs: another formats differently.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
((${#files[@]})) || exit 0
if [ "${1:-}" = "--check" ]; then
  clang-format-14 --dry-run --Werror "${files[@]}"
else
  clang-format-14 -i "${files[@]}"
fi
