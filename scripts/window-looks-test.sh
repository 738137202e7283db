#!/usr/bin/env bash
# The window's looks, read back from the screen under Xvfb: the menu (the
# intro waits there for a key, so the picture holds still) in each look,
# through the window's surface (scaled in software) and through SDL's GL
# renderer (scaled by the renderer), in a window of 1440 x 1080 and one of
# 1600 x 1200 (3 rows for each of the 400 lines):
#   - both ways of drawing give the same picture in each look, within a few
#     steps where edges are blended;
#   - pixels: every pixel of the window is the pixel under it of one of the
#     renderer's frames (whole factors), or black around it;
#   - crt: 400 lines, each with a darker last row, at least 80 % as bright as
#     sharp; Alt+L goes from sharp to pixels to crt.
# Skips (exit 0) only when Xvfb cannot start at all. Screenshots stay in
# BUILD_DIR/window-looks-test/.
# Usage: scripts/window-looks-test.sh [BUILD_DIR]   (default build/; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xvfb.sh

build=${1:-build}
program=$build/farhaven
renderer=$build/farhaven-render
checker=$build/tests/window/farhaven-look-check
artifacts=$build/window-looks-test

fail() {
  echo "window looks test: FAILED: $*" >&2
  exit 1
}

note() {
  echo "window looks test: $*"
}

cleanup() {
  stop_program
  stop_xvfb
}
trap cleanup EXIT
trap "exit 1" INT TERM

for file in "$program" "$renderer" "$checker"; do
  [ -x "$file" ] || fail "$file is missing: build first (scripts/build.sh $build)"
done
for tool in xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done
if ! command -v Xvfb >/dev/null || ! start_xvfb 1920x1440x24; then
  echo "window looks test: SKIPPED: Xvfb cannot start here, so there is no display for a window"
  exit 0
fi

rm -rf "$artifacts"
mkdir -p "$artifacts"
# The menu's cursor blinks: a shot is one of its first 32 frames.
"$renderer" --frames "$artifacts/frames" --first 0 --last 31 >/dev/null ||
  fail "the renderer failed on the menu's frames"
menu=$artifacts/frames/000000.png
menus=("$artifacts"/frames/*.png)

# Screenshot of the program's window, resized to SIZE (WxH), into FILE, a
# moment after the window has that size (it draws anew at the next frame).
shot_at_size() {
  local window=$1 size=$2 file=$3 tries=0 geometry=""
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  until [ "$geometry" = "$size" ]; do
    sleep 0.2
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    tries=$((tries + 1))
    [ $tries -lt 50 ] || fail "the window did not take the size $size (it is $geometry)"
  done
  sleep 0.3
  import -window "$window" "png:$file" || fail "no screenshot of window $window"
}

# Shots of the menu in LOOK at both sizes, drawn the way PATH says
# (surface, or opengl: SDL_RENDER_DRIVER).
shots() {
  local look=$1 path=$2 window size
  if [ "$path" = surface ]; then
    start_program "$program" "$artifacts/stdout.txt" "$artifacts/stderr.txt" --look "$look"
  else
    SDL_RENDER_DRIVER=$path start_program "$program" "$artifacts/stdout.txt" \
      "$artifacts/stderr.txt" --look "$look"
  fi
  window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr.txt")"
  sleep 1 # the menu is up
  for size in 1440x1080 1600x1200; do
    shot_at_size "$window" "$size" "$artifacts/$look-$path-$size.png"
  done
  stop_program
}

check() {
  local what=$1 result
  shift
  result=$("$checker" "$@") || fail "$what: $result"
  note "$what: $result"
}

for look in sharp pixels crt; do
  for path in surface opengl; do shots "$look" "$path"; done
  for size in 1440x1080 1600x1200; do
    check "$look at $size, software against GL" same "$artifacts/$look-surface-$size.png" \
      "$artifacts/$look-opengl-$size.png"
  done
done
for path in surface opengl; do
  for size in 1440x1080 1600x1200; do
    check "pixels at $size ($path)" pixels "$artifacts/pixels-$path-$size.png" "${menus[@]}"
  done
  check "crt at 1600x1200 ($path)" crt "$artifacts/crt-$path-1600x1200.png" \
    "$artifacts/sharp-$path-1600x1200.png" "$menu"
done

# Alt+L: sharp, then pixels, then crt.
start_program "$program" "$artifacts/stdout.txt" "$artifacts/stderr.txt"
window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr.txt")"
sleep 1
for look in pixels crt; do
  xdotool key --window "$window" alt+l
  shot_at_size "$window" 1600x1200 "$artifacts/alt-l-$look.png"
  cmp -s "$artifacts/alt-l-$look.png" "$artifacts/$look-surface-1600x1200.png" ||
    check "Alt+L to $look" same "$artifacts/alt-l-$look.png" \
      "$artifacts/$look-surface-1600x1200.png"
done
stop_program
note "passed"
