#!/usr/bin/env bash
# The CPU the window takes while it plays, under wine and on Linux, side by
# side: each program plays under Xvfb (sound through SDL's dummy driver) for
# SECONDS after the key at the menu, and the CPU time of the program, and
# under wine also of every process of its fresh prefix (wineserver and wine's
# own services), is divided by the time it played. The last line:
#   wine-cpu: wine W % (with wine's processes T %), linux L %, ratio R
# Usage: scripts/wine-cpu.sh [SECONDS [WINDOWS_BUILD_DIR [NATIVE_BUILD_DIR]]]
#        (default 20 s, build-windows/ and build/; build both first)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xvfb.sh

seconds=${1:-20}
windows=$(realpath -m "${2:-build-windows}")
native=$(realpath -m "${3:-build}")

fail() {
  echo "wine-cpu: $*" >&2
  exit 1
}

[[ $seconds =~ ^[1-9][0-9]*$ ]] || fail "SECONDS is a whole number above 0, not '$seconds'"
for file in "$windows/farhaven.exe" "$native/farhaven"; do
  [ -f "$file" ] || fail "$file is missing: build first (scripts/windows.sh, scripts/build.sh)"
done
for tool in wine wineserver Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/farhaven-wine-cpu.XXXXXX")
export WINEPREFIX
work=$(mktemp -d)
cleanup() {
  stop_program
  wineserver -k 2>/dev/null || true
  stop_xvfb
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# The processes of this run: the program's, and under wine every process of
# this prefix (the environment names it).
run_pids() {
  local pid
  echo "$program_pid"
  [ "$1" = wine ] || return 0
  for pid in /proc/[0-9]*; do
    pid=${pid#/proc/}
    [ "$pid" = "$program_pid" ] && continue
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      echo "$pid"
  done
  return 0
}

# The CPU ticks (user and system) of the given processes and their finished,
# waited-for children, summed.
ticks() {
  local pid total=0 fields
  for pid in "$@"; do
    fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    # After the name: state is field 1, utime 12, stime 13, cutime 14, cstime 15.
    total=$((total + $(awk '{ print $12 + $13 + $14 + $15 }' <<<"$fields")))
  done
  echo "$total"
}

# measure NAME PROGRAM: the CPU per cent of the program and of all of its
# run's processes while the window plays.
measure() {
  local name=$1 program=$2 window own_before all_before own_after all_after started ended
  start_program "$program" "$work/$name.stdout" "$work/$name.stderr"
  window=$(wait_for_window) || fail "$name: no window appeared: $(cat "$work/$name.stderr")"
  sleep 2
  press_key "$window" 2>/dev/null
  sleep 1
  mapfile -t pids < <(run_pids "$name")
  own_before=$(ticks "$program_pid")
  all_before=$(ticks "${pids[@]}")
  started=$(date +%s.%N)
  sleep "$seconds"
  mapfile -t pids < <(run_pids "$name")
  own_after=$(ticks "$program_pid")
  all_after=$(ticks "${pids[@]}")
  ended=$(date +%s.%N)
  program_running || fail "$name: the program ended early: $(cat "$work/$name.stderr")"
  stop_program
  awk -v own=$((own_after - own_before)) -v all=$((all_after - all_before)) \
    -v hz="$(getconf CLK_TCK)" -v a="$started" -v b="$ended" \
    'BEGIN { printf "%.1f %.1f\n", 100 * own / hz / (b - a), 100 * all / hz / (b - a) }'
}

start_xvfb || fail "Xvfb cannot start"
wine wineboot --init >/dev/null 2>&1 || fail "wine cannot make its prefix"
wineserver -w
launcher=$work/farhaven-under-wine
printf '#!/bin/sh\nexec wine "%s"\n' "$windows/farhaven.exe" >"$launcher"
chmod +x "$launcher"
read -r wine_cpu wine_all < <(measure wine "$launcher")
echo "wine-cpu: farhaven.exe under wine: $wine_cpu % of a core over $seconds s," \
  "$wine_all % with wine's own processes"
read -r linux_cpu _ < <(measure linux "$native/farhaven")
echo "wine-cpu: farhaven on Linux: $linux_cpu % of a core over $seconds s"
ratio=$(awk -v w="$wine_cpu" -v l="$linux_cpu" 'BEGIN { if (l > 0) printf "%.2f", w / l; else print "-" }')
echo "wine-cpu: wine $wine_cpu % (with wine's processes $wine_all %), linux $linux_cpu %, ratio $ratio"
