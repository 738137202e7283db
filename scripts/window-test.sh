#!/usr/bin/env bash
# The real program in a real window, as a person runs it, under Xvfb with
# sound through SDL's dummy driver:
#   1. a whole run in real time: a key at the menu, then the intro plays to its
#      closing text; screenshots of the menu, of a still and of a moving
#      graphics scene and of the closing text must each match one of the
#      renderer's frames from around the same moment; stdout must be the
#      renderer's, byte for byte; a key at the closing text ends the program
#      with exit code 0;
#   2. closing the window in the middle of a scene ends the program within a
#      second, with exit code 0 and nothing of it left running; this run shows
#      its pictures through SDL's GL renderer (a texture scaled by the
#      renderer), asked for by name, where run 1 takes the program's own choice;
#   3. the choice: on Xvfb without a graphics card (its only GL is Mesa's
#      software rasteriser), the window keeps its surface and scales in
#      software; a renderer asked for by name (SDL_RENDER_DRIVER) is used
#      whatever it is;
#   4. with sound through ALSA, which on a machine without a sound card fails
#      with a screenful of complaints, stderr stays empty;
#   6. moves: --start ObjectScene --paused holds the object scene's first
#      frame; Alt+Right shows the tunnel scene's first frame, Alt+Left the
#      object scene's again (still paused), Alt+Home the menu; each within
#      the time the note gives, from the key to a screenshot that matches;
#   5. SIGHUP, SIGINT and SIGTERM end the program within a second with exit
#      code 128 + the signal, as they end farhaven-render.
# Skips (exit 0) only when Xvfb cannot start at all. Screenshots and the
# frames they were held against stay in BUILD_DIR/window-test/.
# Usage: scripts/window-test.sh [BUILD_DIR]   (default build/; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xvfb.sh
source scripts/lib/window-shots.sh

test_name="window test"

build=${1:-build}
program=$build/farhaven
renderer=$build/farhaven-render
matcher=$build/tests/window/farhaven-frame-match
closer=$build/tests/window/farhaven-close-request
presenter=$build/tests/window/farhaven-presenter
artifacts=$build/window-test

# A screenshot matches a frame when at most this per cent of its pixels lie
# outside the colours of the frame pixels they are blended from (a right frame
# gives 0, a wrong line of text on the menu about 0.3).
max_wrong_percent=0.1
# Where the window gives no report of its frame on view: frames it may be
# behind (the loading, boundaries missed while the intro was busy) or ahead
# (the opening scene ends on the music heard; a sound card's clock runs
# faster than the system's) of the time since the key at the menu.
frames_behind=70
frames_ahead=25

cleanup() {
  stop_program
  stop_xvfb
}
trap cleanup EXIT
trap "exit 1" INT TERM

check_tools() {
  local file tool
  for file in "$program" "$renderer" "$matcher" "$closer" "$presenter"; do
    [ -x "$file" ] || fail "$file is missing: build first (scripts/build.sh $build)"
  done
  for tool in xdotool import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
  done
}

start_display() {
  if ! command -v Xvfb >/dev/null || ! start_xvfb; then
    echo "window test: SKIPPED: Xvfb cannot start here, so there is no display for a window"
    exit 0
  fi
  note "Xvfb on display $DISPLAY"
}

# Run 1: the whole intro, with screenshots along the way.
whole_run() {
  note "run 1: the whole intro in real time"
  # The window reports its frame on view: the screenshots are held against
  # exactly the frames it says were on view while they were taken.
  frame_report=$artifacts/frames-on-view.txt
  FARHAVEN_FRAME_REPORT=$frame_report start_program "$program" "$artifacts/stdout.txt" \
    "$artifacts/stderr.txt"
  window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr.txt")"
  sleep 1
  key_time=$(now) # not yet: the menu shot's frames are all the menu's
  take_shot "$artifacts/menu.png"
  press_key "$window"
  key_time=$(now)
  expect_match "the menu" "$artifacts/menu.png" 0 $((key_frame - 1)) 0

  expect_scene_at "the credits scene" credits "$(middle_of CreditsScene ObjectScene)"
  expect_scene_at "the rotozoom scene" rotozoom "$(middle_of RotozoomScene FinalScene)"

  # The closing text stays until a key: look for it from when it is due.
  sleep_until "$(awk -v f="$end_frame" -v key="$key_time" -v first="$key_frame" \
    'BEGIN { printf "%.3f", key + (f - first) / 70.086 + 0.3 }')"
  local tries=0
  until take_shot "$artifacts/closing.png" &&
    shot_matches "$artifacts/closing.png" $((end_frame - 1)) $((end_frame + 1)) "$end_frame"; do
    tries=$((tries + 1))
    if [ $tries -ge 30 ] || ! program_running; then break; fi
    sleep 0.5
  done
  expect_match "the closing text" "$artifacts/closing.png" $((end_frame - 1)) $((end_frame + 1)) \
    "$end_frame"

  press_until_exit "$window" 50 || fail "the program did not end after a key at the closing text"
  [ "$program_code" = 0 ] || fail "run 1 ended with exit code $program_code, not 0:" \
    "$(cat "$artifacts/stderr.txt")"
  cmp -s "$artifacts/stdout.txt" "$artifacts/renderer-stdout.txt" ||
    fail "stdout is not the intro's texts: $(diff "$artifacts/renderer-stdout.txt" \
      "$artifacts/stdout.txt" | head -n 10)"
  note "run 1: stdout is the renderer's ($(wc -c <"$artifacts/stdout.txt") bytes), exit code 0"
  frame_report=""
}

# Is any process still running the program's executable?
program_left() {
  local exe target
  target=$(readlink -f "$program")
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$target" ] && return 0
  done
  return 1
}

# Run 2: the window, presenting through SDL's GL renderer, is closed in the
# middle of the opening scene.
close_run() {
  note "run 2: closing the window in the middle of a scene, presenting through SDL's GL renderer"
  SDL_RENDER_DRIVER=opengl start_program "$program" "$artifacts/stdout-closed.txt" \
    "$artifacts/stderr-closed.txt"
  local pid=$program_pid
  window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr-closed.txt")"
  sleep 0.5
  press_key "$window"
  key_time=$(now)
  local scene_first scene_end
  scene_first=$(chapter_frame "$artifacts/timeline.json" OpeningScene)
  scene_end=$(chapter_frame "$artifacts/timeline.json" FadeBackgroundToWhite)
  expect_scene_at "the opening scene, before the close" opening $(((scene_first + scene_end) / 2))

  local asked ended
  asked=$(now)
  "$closer" "$window" || fail "could not ask window $window to close"
  wait_for_exit 10 || fail "the program still runs a second after its window was asked to close"
  ended=$(now)
  [ "$program_code" = 0 ] || fail "closing the window ended the program with exit code" \
    "$program_code, not 0: $(cat "$artifacts/stderr-closed.txt")"
  program_left && fail "a process of $program is still running after the close"
  kill -0 "$pid" 2>/dev/null && fail "process $pid is still there after the close"
  note "run 2: ended $(awk -v a="$asked" -v b="$ended" 'BEGIN { printf "%.2f", b - a }') s" \
    "after the close request, exit code 0, no process left"
}

# Run 3: how the window chooses to show its pictures.
presenter_run() {
  local chosen
  note "run 3: the choice of presentation"
  chosen=$(SDL_AUDIODRIVER=dummy "$presenter") || fail "the window did not open"
  if echo "$chosen" | grep -q '^renderer '; then
    # A renderer is taken only when it draws on a graphics card: Xvfb has none.
    fail "on Xvfb the window chose \"$chosen\", not its surface"
  fi
  note "Xvfb's own choice: $chosen"
  local driver
  for driver in opengl software; do
    chosen=$(SDL_RENDER_DRIVER=$driver SDL_AUDIODRIVER=dummy "$presenter") ||
      fail "the window did not open with SDL_RENDER_DRIVER=$driver"
    case $chosen in
      "renderer $driver"*) note "SDL_RENDER_DRIVER=$driver: $chosen" ;;
      *) fail "with SDL_RENDER_DRIVER=$driver the window chose \"$chosen\"" ;;
    esac
  done
}

# Run 4: stderr stays quiet while the sound is looked for through ALSA.
quiet_run() {
  note "run 4: looking for sound through ALSA"
  sound_driver=alsa
  start_program "$program" "$artifacts/stdout-alsa.txt" "$artifacts/stderr-alsa.txt"
  sound_driver=dummy
  window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr-alsa.txt")"
  sleep 0.5 # the sound report comes before the menu
  "$closer" "$window" || fail "could not ask window $window to close"
  wait_for_exit 10 || fail "the program still runs a second after its window was asked to close"
  [ ! -s "$artifacts/stderr-alsa.txt" ] ||
    fail "stderr is not empty: $(head -n 5 "$artifacts/stderr-alsa.txt")"
  note "run 4: $(head -n 1 "$artifacts/stdout-alsa.txt" | sed 's/^ *//'), and nothing on stderr"
}

# Takes screenshots until one matches exactly frame FRAME (at most 5 s);
# notes how long after the key it came.
expect_frame_soon() {
  local what=$1 frame=$2 since=$3 tries=0
  until take_shot "$artifacts/move.png" && shot_matches "$artifacts/move.png" "$frame" "$frame" \
    "$frame"; do
    tries=$((tries + 1))
    [ $tries -lt 50 ] || fail "$what: the window does not show frame $frame" \
      "(closest: frame ${closest% *}, ${closest#* } % off)"
    sleep 0.1
  done
  note "$what: frame $frame on view $(awk -v a="$since" -v b="$(now)" \
    'BEGIN { printf "%.2f", b - a }') s after the key"
}

# Run 6: moves to a moment, paused.
moves_run() {
  note "run 6: moves to a moment, paused"
  local object tunnel since
  object=$(chapter_frame "$artifacts/timeline.json" ObjectScene)
  tunnel=$(chapter_frame "$artifacts/timeline.json" TunnelScene)
  since=$(now)
  start_program "$program" "$artifacts/stdout-moves.txt" "$artifacts/stderr-moves.txt" \
    --start objectscene --paused
  window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr-moves.txt")"
  expect_frame_soon "--start objectscene --paused" "$object" "$since"
  sleep 1
  expect_frame_soon "a second later, still paused" "$object" "$(now)"
  since=$(now)
  xdotool key --window "$window" alt+Right
  expect_frame_soon "Alt+Right" "$tunnel" "$since"
  since=$(now)
  xdotool key --window "$window" alt+Left
  expect_frame_soon "Alt+Left" "$object" "$since"
  since=$(now)
  xdotool key --window "$window" alt+Home
  expect_frame_soon "Alt+Home" 0 "$since"
  "$closer" "$window" || fail "could not ask window $window to close"
  wait_for_exit 10 || fail "the program still runs a second after its window was asked to close"
  [ ! -s "$artifacts/stderr-moves.txt" ] ||
    fail "stderr is not empty: $(head -n 5 "$artifacts/stderr-moves.txt")"
}

# Run 5: a signal ends the window as it ends the renderer: 128 + the signal.
signal_run() {
  local signal expected
  for signal in HUP INT TERM; do
    case $signal in HUP) expected=129 ;; INT) expected=130 ;; TERM) expected=143 ;; esac
    start_program "$program" "$artifacts/stdout-$signal.txt" "$artifacts/stderr-$signal.txt"
    window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr-$signal.txt")"
    kill -s "$signal" "$program_pid"
    wait_for_exit 10 || fail "the program still runs a second after SIG$signal"
    [ "$program_code" = "$expected" ] ||
      fail "SIG$signal ended the program with exit code $program_code, not $expected"
  done
  note "run 5: SIGHUP, SIGINT and SIGTERM end the window with 129, 130 and 143"
}

check_tools
start_display
prepare_reference
whole_run
close_run
presenter_run
quiet_run
signal_run
moves_run
note "passed"
