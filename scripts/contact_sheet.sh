#!/bin/sh
# Renders the contact sheet of the pictures (every picture raw and as its
# scene shows it) and copies it to docs/contact-sheet.png.
#   scripts/contact_sheet.sh [BUILD_DIR]     (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target farhaven_contact_sheet
mkdir -p "$root/docs"
cp "$build/contact-sheet.png" "$root/docs/contact-sheet.png"
echo "docs/contact-sheet.png"
