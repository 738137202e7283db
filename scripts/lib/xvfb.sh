# shellcheck shell=bash disable=SC2034  # variables set here are read by the callers
# Helpers for running the intro's window under Xvfb, sourced by
# scripts/window-test.sh and scripts/pacing.sh. Each caller sets `set -euo
# pipefail` itself and calls stop_xvfb (and stop_program) on exit.

xvfb_pid=""
program_pid=""

# Starts Xvfb on a free display (its screen WxHxDEPTH, default 1280x1024x24)
# and exports DISPLAY; fails when it cannot.
start_xvfb() {
  local screen=${1:-1280x1024x24} displayfile
  displayfile=$(mktemp)
  # -displayfd: Xvfb picks a free display itself and writes its number once
  # it accepts connections.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  local tries=0
  until [ -s "$displayfile" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ $tries -ge 100 ]; then
      rm -f "$displayfile"
      xvfb_pid=""
      return 1
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  DISPLAY=":$(head -n1 "$displayfile")"
  export DISPLAY
  rm -f "$displayfile"
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# Starts PROGRAM (with the ARGS that follow) with stdout to OUT and stderr to
# ERR, sound through SDL's driver $sound_driver (default: the dummy driver);
# sets program_pid.
sound_driver=dummy
start_program() {
  local program=$1 out=$2 err=$3
  shift 3
  SDL_AUDIODRIVER=$sound_driver "$program" "$@" >"$out" 2>"$err" &
  program_pid=$!
}

# Ends the program if it still runs (only the one this script started).
stop_program() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  program_pid=""
}

program_running() {
  [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null
}

# Prints the id of the program's window once it is mapped (waits up to 10 s).
wait_for_window() {
  local tries=0 id
  while [ $tries -lt 100 ]; do
    id=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    program_running || return 1
    sleep 0.1
    tries=$((tries + 1))
  done
  return 1
}

# A key press (space) sent to the window.
press_key() {
  xdotool key --window "$1" space
}

# Waits up to TENTHS tenths of a second for the program to end; on its end
# sets program_code (read by the callers) to its exit code, else returns 1.
program_code=""
wait_for_exit() {
  local tenths=$1 tries=0
  while program_running && [ $tries -lt "$tenths" ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  program_running && return 1
  program_code=0
  wait "$program_pid" || program_code=$?
  program_pid=""
}

# Presses a key every half second until the program ends (the final screen
# stays until a key), for at most TENTHS tenths of a second.
press_until_exit() {
  local window=$1 tenths=$2 waited=0
  while [ $waited -lt "$tenths" ]; do
    press_key "$window" 2>/dev/null || true
    wait_for_exit 5 && return 0
    waited=$((waited + 5))
  done
  return 1
}

# The frame at which CHAPTER begins in the renderer's timeline file.
chapter_frame() {
  sed -n "s/.*\"chapter\": \"$2\", \"frame\": \([0-9]*\).*/\1/p" "$1"
}

# Seconds since the epoch with fractions.
now() {
  date +%s.%N
}
