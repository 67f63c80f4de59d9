#!/usr/bin/env bash
# screenshot.sh PROGRAM OUT.png [SECONDS] [ARGS...]
# Runs PROGRAM (a path, or a name found in build/*/bin) under a private Xvfb
# screen with the CJK fonts, waits SECONDS (default 3) and saves the screen.
# WINDOW_MANAGER=openbox draws title bars, with the windows' icons.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PROGRAM OUT.png [SECONDS] [ARGS...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
program=$1 out=$2 seconds=${3:-3}
shift $(($# < 3 ? $# : 3))

if [[ $program != */* ]]; then
  for dir in "$root/build/release/bin" "$root/build/dev/bin"; do
    if [ -x "$dir/$program" ]; then program="$dir/$program"; break; fi
  done
fi
[ -x "$program" ] || { echo "no program $program (build it first)" >&2; exit 2; }

display_number=$((90 + RANDOM % 400))
Xvfb ":$display_number" -screen 0 "${SCREEN_SIZE:-1600x1000x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=
trap 'kill "$app_pid" "$xvfb_pid" $wm_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display_number" ] && break
  sleep 0.1
done
if [ -n "${WINDOW_MANAGER:-}" ]; then
  DISPLAY=":$display_number" "$WINDOW_MANAGER" >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi

DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb "$program" "$@" &
app_pid=$!
sleep "$seconds"
DISPLAY=":$display_number" import -window root "$out"
echo "$out"
