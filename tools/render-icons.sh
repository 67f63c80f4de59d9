#!/usr/bin/env bash
# Renders each program icon's SVG (resources/icons) to the PNGs at 48 and 256
# pixels that are installed and built into the programs. Run after changing
# an SVG, and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for svg in *.svg; do
  for size in 48 256; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "${svg%.svg}-$size.png"
  done
done
