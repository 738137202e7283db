#!/usr/bin/env bash
# Plays the whole intro in real time in a window under Xvfb (sound through
# SDL's dummy driver) with farhaven_pacing, and prints how well it kept time:
# boundaries and missed boundaries, how late the presents came, how far the
# sound heard and the frames drifted apart, and the CPU the program used.
# Usage: scripts/pacing.sh [BUILD_DIR]   (default build/; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xvfb.sh

build=${1:-build}
program=$build/farhaven_pacing
renderer=$build/farhaven-render

fail() {
  echo "pacing: $*" >&2
  exit 1
}

work=$(mktemp -d)
cleanup() {
  stop_program
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

if [ ! -x "$program" ] || [ ! -x "$renderer" ]; then
  fail "build $program and $renderer first (scripts/build.sh)"
fi
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

# The run's length from the key at the menu to the final screen, in seconds.
"$renderer" --timeline "$work/timeline.json" >/dev/null
key_frame=$(chapter_frame "$work/timeline.json" OpeningSweep)
end_frame=$(chapter_frame "$work/timeline.json" End)
run_seconds=$(((end_frame - key_frame) * 1000 / 70086 + 1))

start_xvfb || fail "Xvfb cannot start"
echo "pacing: display $DISPLAY; the run takes about $((run_seconds + 2)) s"
start_program "$program" "$work/stdout" "$work/stderr"
window=$(wait_for_window) || fail "no window appeared: $(cat "$work/stderr")"
sleep 1
press_key "$window"
sleep "$run_seconds"
press_until_exit "$window" 300 || fail "the program did not end after a key at its final screen"
[ "$program_code" = 0 ] || fail "exit code $program_code: $(cat "$work/stderr")"
grep '^pacing:' "$work/stderr" || fail "no figures: $(cat "$work/stderr")"
