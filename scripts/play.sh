#!/usr/bin/env bash
# Installs what is missing for the native build and playing (no more), builds
# and plays the intro: in a window with sound
# where there is a display, otherwise rendered to a video file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
scripts/build.sh build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/farhaven
fi
mkdir -p out
echo "No display here: rendering the whole intro to out/farhaven.mp4 ..."
build/farhaven-render --video out/farhaven.mp4 >/dev/null
echo "The intro is in $(pwd)/out/farhaven.mp4"
