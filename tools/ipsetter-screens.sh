#!/usr/bin/env bash
# ipsetter-screens.sh [OUT_DIR]  (root; default demo/ipsetter)
# Screenshots of the installer against three simulated devices in a private
# namespace lab: the list (one "Yes", one "No", one wireless), the wireless
# dialog of a set-up, and the status window during a wired set-up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/demo/ipsetter}
bin=$root/build/dev/bin
if [ ! -x "$bin/ipsetter-shot" ] || [ ! -x "$bin/ipdevice-sim" ]; then
  echo "build ipsetter-shot and ipdevice-sim first (cmake --build --preset dev)" >&2
  exit 2
fi
mkdir -p "$out"
lab=ipshot$$
work=$(mktemp -d)
pids=()

start_devices() {
  "$root/tools/ipsetter-lab.sh" up "$lab" 3
  local k=0
  for device in "IP7134-Gamma-0300 --address 192.168.50.30" "IP3132-ACME-0103" \
                "IP3133-ACME-0101"; do
    k=$((k + 1))
    # shellcheck disable=SC2086
    ip netns exec "$lab-d$k" "$bin/ipdevice-sim" -i eth0 --ftp-root "$work/d$k" \
      --host-name $device </dev/null >"$out/device$k.log" 2>&1 &
    pids+=($!)
  done
  sleep 2
}

stop_devices() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
  "$root/tools/ipsetter-lab.sh" down "$lab"
}

cleanup() {
  stop_devices
  rm -rf "$work"
}
trap cleanup EXIT

shot() { # NAME SECONDS ARGS...
  local name=$1 seconds=$2
  shift 2
  SCREEN_SIZE=800x600x24 "$root/tools/screenshot.sh" "$(command -v ip)" "$out/$name.png" \
    "$seconds" netns exec "$lab-pc" "$bin/ipsetter-shot" "$@"
}

start_devices
shot servers 7
stop_devices

start_devices
shot wireless-dialog 7 --set 00-02-D1-00-00-03 192.168.50.23
stop_devices

start_devices
shot setup-status 9 --set 00-02-D1-00-00-02 192.168.50.22
