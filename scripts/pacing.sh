#!/usr/bin/env bash
# Plays the whole intro in real time in a window under Xvfb with
# farhaven_pacing, and prints how well it kept time: how late the presents
# came, how far the sound heard and the frames drifted apart, and the CPU the
# program used. The last line sums it up:
#   pacing: boundaries B, missed M, drift max X ms, end Y ms, CPU Z %
# Sound goes through SDL's dummy driver (whose clock runs a little fast), a
# PulseAudio server of its own with a null sink (--sound pulseaudio), or
# nowhere (--sound none: the boundaries keep the monotonic clock).
# --look NAME plays it in that look (sharp, pixels or crt; default sharp).
# Usage: scripts/pacing.sh [--sound dummy|pulseaudio|none] [--look NAME] [BUILD_DIR]
#        (default build/; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xvfb.sh

sound=dummy
if [ "${1:-}" = --sound ]; then
  sound=${2:-}
  shift 2 || true
fi
look=sharp
if [ "${1:-}" = --look ]; then
  look=${2:-}
  shift 2 || true
fi
build=${1:-build}
program=$build/farhaven_pacing
renderer=$build/farhaven-render

fail() {
  echo "pacing: $*" >&2
  exit 1
}

work=$(mktemp -d)
pulse_pid=""
cleanup() {
  stop_program
  stop_xvfb
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
  fi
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

# A PulseAudio server for this run alone: its own runtime folder and home (for
# its cookie), a null sink that plays in real time into nothing, and no exit
# when idle. It is told apart from any other server by its socket.
start_pulseaudio() {
  command -v pulseaudio >/dev/null || fail "pulseaudio is missing (apt-get install pulseaudio)"
  mkdir -m 700 "$work/pulse"
  export HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse PULSE_RUNTIME_PATH=$work/pulse
  export PULSE_SERVER=unix:$work/pulse/native
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no -n \
    --load=module-null-sink --load=module-native-protocol-unix \
    --log-target=file:"$work/pulse.log" >/dev/null 2>&1 &
  pulse_pid=$!
  local tries=0
  until [ -S "$work/pulse/native" ]; do
    if ! kill -0 "$pulse_pid" 2>/dev/null || [ $tries -ge 100 ]; then
      fail "PulseAudio did not start: $(cat "$work/pulse.log" 2>/dev/null)"
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
}

case $sound in
  dummy) sound_driver=dummy ;;
  pulseaudio)
    start_pulseaudio
    sound_driver=pulseaudio
    ;;
  none) sound_driver=none ;; # no such driver: no sound card
  *) fail "--sound takes dummy, pulseaudio or none, not '$sound'" ;;
esac

# The run's length from the key at the menu to the final screen, in seconds.
"$renderer" --timeline "$work/timeline.json" >/dev/null
key_frame=$(chapter_frame "$work/timeline.json" OpeningSweep)
fade_frame=$(chapter_frame "$work/timeline.json" FadeBackgroundToWhite)
end_frame=$(chapter_frame "$work/timeline.json" End)
run_seconds=$(((end_frame - key_frame) * 1000 / 70086 + 1))
# Without sound the opening letters wait for a key instead of the music: it
# comes where the music would have ended them, before their 40-frame afterglow.
letters_seconds=$(awk -v f=$((fade_frame - 40 - key_frame)) 'BEGIN { printf "%.3f", f / 70.086 }')
rest_seconds=$(awk -v a="$run_seconds" -v b="$letters_seconds" 'BEGIN { printf "%.3f", a - b }')

start_xvfb || fail "Xvfb cannot start"
echo "pacing: display $DISPLAY, sound $sound, look $look; the run takes about $((run_seconds + 2)) s"
start_program "$program" "$work/stdout" "$work/stderr" --look "$look"
window=$(wait_for_window) || fail "no window appeared: $(cat "$work/stderr")"
sleep 1
press_key "$window"
if [ "$sound" = none ]; then
  sleep "$letters_seconds"
  press_key "$window"
  sleep "$rest_seconds"
else
  sleep "$run_seconds"
fi
press_until_exit "$window" 300 || fail "the program did not end after a key at its final screen"
[ "$program_code" = 0 ] || fail "exit code $program_code: $(cat "$work/stderr")"
if [ "$sound" != none ] && grep -q "No sound card" "$work/stdout"; then
  fail "no sound through $sound_driver: $(cat "$work/stderr")"
fi
grep '^pacing:' "$work/stderr" >"$work/figures" || fail "no figures: $(cat "$work/stderr")"
grep -v '^pacing: boundaries' "$work/figures" || true
grep '^pacing: boundaries' "$work/figures" | tail -n1
