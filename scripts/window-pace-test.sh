#!/usr/bin/env bash
# The window at the 1996 PC's pace, under Xvfb: `--start 75.5 --paused
# --pace 1996` must hold exactly the renderer's frame of that moment with
# --pace 1996, a frame that differs from the one at the default pace (so a
# window that ignored --pace would fail).
# Skips (exit 0) only when Xvfb cannot start at all. The screenshot and the
# frames it was held against stay in BUILD_DIR/window-pace-test/.
# Usage: scripts/window-pace-test.sh [BUILD_DIR]   (default build/; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xvfb.sh
source scripts/lib/window-shots.sh

test_name="window pace test"
build=${1:-build}
program=$build/farhaven
renderer=$build/farhaven-render
matcher=$build/tests/window/farhaven-frame-match
closer=$build/tests/window/farhaven-close-request
artifacts=$build/window-pace-test
max_wrong_percent=0.1
moment=75.5
frame=$(awk -v t="$moment" 'BEGIN { printf "%d", t * 70.086 }')

# The reference frames are the renderer's at the 1996 pace.
render_frames() {
  mkdir -p "$1"
  "$renderer" --pace 1996 --frames "$1" --first "$2" --last "$3" >/dev/null ||
    fail "the renderer failed on frames $2 to $3 with --pace 1996"
}

cleanup() {
  stop_program
  stop_xvfb
}
trap cleanup EXIT
trap "exit 1" INT TERM

for file in "$program" "$renderer" "$matcher" "$closer"; do
  [ -x "$file" ] || fail "$file is missing: build first (scripts/build.sh $build)"
done
for tool in xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done
if ! command -v Xvfb >/dev/null || ! start_xvfb; then
  echo "$test_name: SKIPPED: Xvfb cannot start here, so there is no display for a window"
  exit 0
fi

rm -rf "$artifacts"
mkdir -p "$artifacts/host"
"$renderer" --frames "$artifacts/host" --first "$frame" --last "$frame" >/dev/null ||
  fail "the renderer failed on frame $frame"
host_frame=$(printf '%s/host/%06d.png' "$artifacts" "$frame")
render_frames "$artifacts/frames-$frame-$frame" "$frame" "$frame"
cmp -s "$host_frame" "$(printf '%s/frames-%d-%d/%06d.png' "$artifacts" "$frame" "$frame" "$frame")" &&
  fail "frame $frame is the same at both paces: pick a moment where they differ"

start_program "$program" "$artifacts/stdout.txt" "$artifacts/stderr.txt" \
  --start "$moment" --paused --pace 1996
window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr.txt")"
tries=0
until import -window "$window" "png:$artifacts/shot.png" &&
  shot_matches "$artifacts/shot.png" "$frame" "$frame" "$frame"; do
  tries=$((tries + 1))
  [ $tries -lt 50 ] || fail "--start $moment --paused --pace 1996 does not show the renderer's" \
    "frame $frame with --pace 1996 (${closest#* } % of its pixels off)"
  sleep 0.1
done
host_wrong=$("$matcher" "$artifacts/shot.png" "$host_frame" | awk '$1 != "best" { print $1 }')
awk -v w="$host_wrong" -v limit="$max_wrong_percent" 'BEGIN { exit !(w > limit) }' ||
  fail "the window's frame $frame matches the default pace's frame as well ($host_wrong % off)"
"$closer" "$window" || fail "could not ask window $window to close"
wait_for_exit 10 || fail "the program still runs a second after its window was asked to close"
[ "$program_code" = 0 ] || fail "the window ended with exit code $program_code"
note "--start $moment --paused --pace 1996 shows the renderer's frame $frame at that pace" \
  "($host_wrong % of its pixels off the default pace's); passed"
