#!/usr/bin/env bash
# The real program in a real window, as a person runs it, under Xvfb with
# sound through SDL's dummy driver:
#   1. a whole run in real time: a key at the menu, then the intro plays to its
#      closing text; screenshots of the menu, of a still and of a moving
#      graphics scene and of the closing text must each match one of the
#      renderer's frames from around the same moment; stdout must be the
#      renderer's, byte for byte; a key at the closing text ends the program
#      with exit code 0;
#   2. closing the window in the middle of a scene ends the program, with
#      exit code 0 and nothing of it left running; this run shows
#      its pictures through SDL's GL renderer (a texture scaled by the
#      renderer), asked for by name, where run 1 takes the program's own choice;
#   3. the choice: on Xvfb without a graphics card (its only GL is Mesa's
#      software rasteriser), the window keeps its surface and scales in
#      software; a renderer asked for by name (SDL_RENDER_DRIVER) is used
#      whatever it is;
#   4. with sound through ALSA, which on a machine without a sound card fails
#      with a screenful of complaints, stderr stays empty; where PulseAudio
#      is installed, again through ALSA to a sound server of the test's own
#      (a null sink), which must take the program's sound; closing the window
#      ends the program in both;
#   6. moves: --start ObjectScene --paused holds the object scene's first
#      frame; Alt+Right shows the tunnel scene's first frame, Alt+Left the
#      object scene's again (still paused), Alt+Home the menu; each within
#      the time the note gives, from the key to a screenshot that matches;
#   7. the title and the console text: without sound, --start objectscene
#      --paused opens at the frame the window reports as the object scene's
#      first in the renderer's run with the opening's key at its first frame,
#      and the title says so; stdout is that run's text up to there, nothing
#      of its end; Alt+L names the look in the title; past the menu Space
#      goes on from the pause (the frames the window reports go on) and K
#      pauses again; --start past the end
#      says in the title that the run has ended there;
#   5. SIGHUP, SIGINT and SIGTERM end the program with exit code 128 + the
#      signal, as they end farhaven-render.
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
  stop_pulse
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

  close_and_wait "run 2"
  [ "$program_code" = 0 ] || fail "closing the window ended the program with exit code" \
    "$program_code, not 0: $(cat "$artifacts/stderr-closed.txt")"
  program_left && fail "a process of $program is still running after the close"
  kill -0 "$pid" 2>/dev/null && fail "process $pid is still there after the close"
  note "run 2: ended $closed_in s after the close request, exit code 0, no process left"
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

# Closes the window and waits for the program to end: 10 s only detect a
# hang (the close takes a tenth of that on a busy machine); notes how long it took.
close_and_wait() {
  local what=$1 asked
  asked=$(now)
  "$closer" "$window" || fail "could not ask window $window to close"
  wait_for_exit 100 || fail "$what: the program still runs 10 s after its window was asked to close"
  closed_in=$(awk -v a="$asked" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
}

# One run with sound through ALSA: stderr stays quiet, a close ends it.
alsa_run() {
  local what=$1 name=$2
  sound_driver=alsa
  start_program "$program" "$artifacts/stdout-$name.txt" "$artifacts/stderr-$name.txt"
  sound_driver=dummy
  window=$(wait_for_window) || fail "$what: no window appeared: $(cat "$artifacts/stderr-$name.txt")"
  # The menu is on view once the first frame is reported: the sound has been
  # looked for and its report written.
  wait_for_report "$artifacts/frames-$name.txt" || fail "$what: no frame came on view"
  if [ -n "${pulse_socket:-}" ] && command -v pactl >/dev/null; then
    pactl -s "unix:$pulse_socket" list short sink-inputs | grep -q . ||
      fail "$what: the sound server has no stream from the program"
  fi
  close_and_wait "$what"
  [ "$program_code" = 0 ] || fail "$what: closing ended the program with exit code $program_code"
  [ ! -s "$artifacts/stderr-$name.txt" ] ||
    fail "$what: stderr is not empty: $(head -n 5 "$artifacts/stderr-$name.txt")"
  note "run 4, $what: $(head -n 1 "$artifacts/stdout-$name.txt" | sed 's/^ *//'), nothing on" \
    "stderr, ended $closed_in s after the close request"
}

# Waits (at most 10 s) for the window's frame report FILE to have a frame.
wait_for_report() {
  local file=$1 tries=0
  until [ -s "$file" ] && grep -q '^[0-9]' "$file"; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] && program_running || return 1
    sleep 0.1
  done
}

# A sound server of the test's own, where PulseAudio is installed: a null
# sink on a socket in the artifacts; sets pulse_socket and pulse_pid.
start_pulse() {
  local home
  mkdir -p "$artifacts/pulse"
  home=$(cd "$artifacts/pulse" && pwd) # PulseAudio takes only an absolute home
  pulse_socket=$home/native
  HOME=$home XDG_RUNTIME_DIR=$home pulseaudio --daemonize=no -n \
    --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$artifacts/pulse/log.txt" \
    -L module-null-sink -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse_socket" \
    >/dev/null 2>&1 &
  pulse_pid=$!
  local tries=0
  until [ -S "$pulse_socket" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] && kill -0 "$pulse_pid" 2>/dev/null ||
      fail "PulseAudio did not start: $(tail -n 3 "$artifacts/pulse/log.txt" 2>/dev/null)"
    sleep 0.1
  done
}

stop_pulse() {
  if [ -n "${pulse_pid:-}" ] && kill -0 "$pulse_pid" 2>/dev/null; then
    kill "$pulse_pid"
    wait "$pulse_pid" 2>/dev/null || true
  fi
  pulse_pid=""
}

# Run 4: sound through ALSA as the machine has it, then through a sound server.
quiet_run() {
  note "run 4: looking for sound through ALSA"
  FARHAVEN_FRAME_REPORT=$artifacts/frames-alsa.txt alsa_run "as the machine has it" alsa
  if ! command -v pulseaudio >/dev/null; then
    note "run 4: no PulseAudio here: the run through a sound server is left out"
    return
  fi
  start_pulse
  PULSE_SERVER=unix:$pulse_socket FARHAVEN_FRAME_REPORT=$artifacts/frames-pulse.txt \
    alsa_run "through PulseAudio" pulse
  stop_pulse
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
  expect_title "--start objectscene --paused" "paused"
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
  close_and_wait "run 6"
  [ ! -s "$artifacts/stderr-moves.txt" ] ||
    fail "stderr is not empty: $(head -n 5 "$artifacts/stderr-moves.txt")"
}

# Waits (at most 10 s) for the window's title to contain TEXT.
expect_title() {
  local what=$1 text=$2 tries=0 title=""
  until title=$(xdotool getwindowname "$window" 2>/dev/null) && [[ $title == *"$text"* ]]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "$what: the title is \"$title\", without \"$text\""
    sleep 0.1
  done
  note "$what: the title is \"$title\""
}

# Run 7: what the title says, and the console text up to a moment.
title_run() {
  note "run 7: the title and the console text"
  local opening object report=$artifacts/frames-title.txt
  opening=$(chapter_frame "$artifacts/timeline.json" OpeningScene)
  "$renderer" --no-sound --key "$opening" --timeline "$artifacts/timeline-no-sound.json" \
    >"$artifacts/renderer-stdout-no-sound.txt" || fail "the renderer's run without sound failed"
  object=$(chapter_frame "$artifacts/timeline-no-sound.json" ObjectScene)
  sound_driver=none # no such driver: no sound
  FARHAVEN_FRAME_REPORT=$report start_program "$program" "$artifacts/stdout-title.txt" \
    "$artifacts/stderr-title.txt" --start objectscene --paused
  sound_driver=dummy
  window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr-title.txt")"
  expect_title "without sound, --start objectscene --paused" "opening's key pressed"
  [ "$(head -n 1 "$report" | cut -d' ' -f1)" = "$object" ] ||
    fail "without sound the window opened at frame $(head -n 1 "$report"), not $object"
  local size full
  size=$(wc -c <"$artifacts/stdout-title.txt")
  full=$(wc -c <"$artifacts/renderer-stdout-no-sound.txt")
  [ "$size" -gt 0 ] && [ "$size" -lt "$full" ] &&
    cmp -s -n "$size" "$artifacts/stdout-title.txt" "$artifacts/renderer-stdout-no-sound.txt" ||
    fail "stdout at the object scene is not the run's text up to there ($size of $full bytes)"
  note "run 7: frame $object on view, stdout the run's first $size of $full bytes"
  xdotool key --window "$window" alt+l
  expect_title "Alt+L" "look pixels"
  xdotool key --window "$window" space
  local tries=0
  local last='$1 != "chapter" { f = $1 } END { print f + 0 }'
  until [ "$(awk "$last" "$report")" -gt "$object" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "Space did not end the pause: the window still reports frame $object"
    sleep 0.1
  done
  note "Space: the run goes on, frame $(awk "$last" "$report") on view"
  xdotool key --window "$window" k
  expect_title "K" "paused"
  close_and_wait "run 7"
  start_program "$program" "$artifacts/stdout-end.txt" "$artifacts/stderr-end.txt" --start 200
  window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr-end.txt")"
  expect_title "--start 200" "the run has ended here"
  close_and_wait "run 7, past the end"
}

# Run 5: a signal ends the window as it ends the renderer: 128 + the signal.
signal_run() {
  local signal expected
  for signal in HUP INT TERM; do
    case $signal in HUP) expected=129 ;; INT) expected=130 ;; TERM) expected=143 ;; esac
    start_program "$program" "$artifacts/stdout-$signal.txt" "$artifacts/stderr-$signal.txt"
    window=$(wait_for_window) || fail "no window appeared: $(cat "$artifacts/stderr-$signal.txt")"
    kill -s "$signal" "$program_pid"
    wait_for_exit 100 || fail "the program still runs 10 s after SIG$signal"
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
title_run
note "passed"
