#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and demonstrates with.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build git pkg-config clang clang-format-14 libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libyuv-dev
  libcurl4-openssl-dev
  # tests, and the install test's menu entry check
  googletest libgtest-dev libgmock-dev desktop-file-utils
  # the Debian package: dependencies from the binaries, the installer's capabilities
  dpkg-dev libcap2-bin
  # rendering the program icons (tools/render-icons.sh)
  librsvg2-bin
  # running and looking at the programs without a display
  xvfb xauth x11-utils xdotool imagemagick fonts-noto-cjk fonts-wqy-microhei openbox
  qt6-qpa-plugins libqt6svg6 ffmpeg
  # tools the programs call
  iproute2
  # the FTP server of the simulated video servers (ipdevice-sim)
  python3-pyftpdlib
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
