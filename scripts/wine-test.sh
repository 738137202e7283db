#!/usr/bin/env bash
# The Windows programs under wine, held against the native build:
#   0. farhaven-host-check.exe: child processes, command lines, paths and
#      files on Windows;
#   1. farhaven-render.exe: the whole run's frame and sound hashes are
#      tests/golden's, with and without sound, and its stdout is the native
#      renderer's, byte for byte;
#   2. farhaven-pack.exe lists and unpacks farhaven.exe exactly as the native
#      farhaven-pack does;
#   3. bad inputs named by Windows paths (a missing asset, outputs in folders
#      that cannot be made or written, outputs into NUL) end with the native
#      programs' lines and exit codes; --video without ffmpeg.exe on the PATH
#      says so;
#   4. farhaven.exe in a window under Xvfb: the menu, a key, the credits
#      scene (screenshots against the renderer's frames), then closing the
#      window ends it with exit code 0. Skipped only when Xvfb cannot start.
#   5. the texts in a console, read back from its screen: farhaven-render.exe
#      (a console program) shows the native renderer's characters, and
#      farhaven.exe (a window program: no console of its own) writes the
#      sound report and the menu to the console it was started from.
# Each run gets a fresh wine prefix in a temporary folder; the files of a
# failure stay in WINDOWS_BUILD_DIR/wine-test/.
# Usage: scripts/wine-test.sh [WINDOWS_BUILD_DIR [NATIVE_BUILD_DIR]]
#        (default build-windows/ and build/; build both first)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xvfb.sh
source scripts/lib/window-shots.sh

test_name="wine test"
windows=$(realpath -m "${1:-build-windows}")
native=$(realpath -m "${2:-build}")
renderer=$native/farhaven-render
pack=$native/farhaven-pack
matcher=$native/tests/window/farhaven-frame-match
closer=$native/tests/window/farhaven-close-request
artifacts=$windows/wine-test
# As in the window test.
max_wrong_percent=0.1
frames_behind=70
frames_ahead=25

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" # no prompts for .NET or Gecko
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/farhaven-wine.XXXXXX")
export WINEPREFIX

cleanup() {
  stop_program
  wineserver -k 2>/dev/null || true # wine's own processes, before their display goes
  stop_xvfb
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap "exit 1" INT TERM

for file in "$windows/farhaven.exe" "$windows/farhaven-render.exe" "$windows/farhaven-pack.exe" \
  "$windows/tests/host/farhaven-host-check.exe" "$windows/tests/host/farhaven-console-check.exe" \
  "$renderer" "$pack" "$matcher" "$closer"; do
  [ -f "$file" ] || fail "$file is missing: build first (scripts/windows.sh)"
done
for tool in wine wineserver xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done
rm -rf "$artifacts"
mkdir -p "$artifacts"
# The display first: wine's desktop process, started with the prefix, is
# the one that draws the windows.
display=yes
if ! command -v Xvfb >/dev/null || ! start_xvfb; then display=no; fi
started=$SECONDS
wine wineboot --init >/dev/null 2>&1 || fail "wine cannot make its prefix"
wineserver -w
note "a wine prefix in $((SECONDS - started)) s"

# 0. Child processes, paths and files on Windows itself.
host_check() {
  local output
  output=$(cd "$artifacts" && wine "$windows/tests/host/farhaven-host-check.exe" 'host-check') ||
    fail "farhaven-host-check.exe: $output"
  note "child processes, paths and files: $output"
}

# 1. The whole run, bit for bit.
golden_runs() {
  local name args
  for name in sound no-sound; do
    args=()
    if [ $name = no-sound ]; then args=(--no-sound --key 700); fi
    (cd "$artifacts" && wine "$windows/farhaven-render.exe" "${args[@]}" --hashes "$name.hashes" \
      >"$name.stdout" 2>"$name.stderr") || fail "farhaven-render.exe ${args[*]} failed:" \
      "$(cat "$artifacts/$name.stderr")"
    cmp -s "$artifacts/$name.hashes" "tests/golden/$name.hashes" ||
      fail "the $name run's hashes differ from tests/golden/$name.hashes:" \
        "$(diff "tests/golden/$name.hashes" "$artifacts/$name.hashes" | head -n 5)"
    "$renderer" "${args[@]}" >"$artifacts/$name.native-stdout"
    cmp -s "$artifacts/$name.stdout" "$artifacts/$name.native-stdout" ||
      fail "the $name run's stdout differs from the native renderer's"
    note "the $name run is the golden one ($(wc -l <"$artifacts/$name.hashes") lines), stdout too"
  done
}

# 2. The asset tool on the Windows program.
pack_runs() {
  local dir=$artifacts/pack
  mkdir -p "$dir"
  (cd "$dir" && wine "$windows/farhaven-pack.exe" list "$windows/farhaven.exe" >windows.txt) ||
    fail "farhaven-pack.exe list failed"
  "$pack" list "$windows/farhaven.exe" >"$dir/native.txt"
  cmp -s "$dir/windows.txt" "$dir/native.txt" ||
    fail "farhaven-pack.exe lists $(diff "$dir/native.txt" "$dir/windows.txt" | head -n 5)"
  (cd "$dir" && wine "$windows/farhaven-pack.exe" unpack "$windows/farhaven.exe" -o windows) ||
    fail "farhaven-pack.exe unpack failed"
  "$pack" unpack "$windows/farhaven.exe" -o "$dir/native"
  diff -r "$dir/windows" "$dir/native" >/dev/null ||
    fail "farhaven-pack.exe unpacks other files: $(diff -r "$dir/windows" "$dir/native" | head -n 5)"
  note "farhaven-pack.exe lists and unpacks $(wc -l <"$dir/native.txt") files as the native tool does"
}

# 3. Bad inputs. same_outcome NAME TOOL LINUX_PATH WINDOWS_PATH ARGS...: TOOL
# (render or pack) runs in bad/ with ARGS, where "@" stands for the path, once
# natively and once under wine. Stdout, stderr (with the Windows path read as
# the Linux one) and the exit code must be the same.
bad=$artifacts/bad
same_outcome() {
  local name=$1 tool=$2 linux_path=$3 windows_path=$4
  shift 4
  local linux_args=() windows_args=() arg native_program windows_program
  for arg in "$@"; do
    linux_args+=("${arg/@/$linux_path}")
    windows_args+=("${arg/@/$windows_path}")
  done
  if [ "$tool" = render ]; then
    native_program=$renderer windows_program=$windows/farhaven-render.exe
  else
    native_program=$pack windows_program=$windows/farhaven-pack.exe
  fi
  local native_code=0 windows_code=0
  (cd "$bad" && "$native_program" "${linux_args[@]}" >"$name.native-out" 2>"$name.native-err") ||
    native_code=$?
  (cd "$bad" && wine "$windows_program" "${windows_args[@]}" >"$name.out" 2>"$name.err") ||
    windows_code=$?
  local err
  err=$(<"$bad/$name.err")
  err=${err//"$windows_path"/$linux_path}
  [ "$windows_code" = "$native_code" ] ||
    fail "$name: exit code $windows_code under wine, $native_code natively: $err"
  [ "$err" = "$(<"$bad/$name.native-err")" ] ||
    fail "$name: stderr under wine is \"$err\", natively \"$(<"$bad/$name.native-err")\""
  cmp -s "$bad/$name.out" "$bad/$name.native-out" || fail "$name: stdout differs from the native"
  note "$name: exit code $native_code and the same lines: ${err:-$(tail -n1 "$bad/$name.out")}"
}

bad_inputs() {
  mkdir -p "$bad"
  # The renderer's own assets but one, as separate files beside a file with
  # no linked directory.
  "$pack" unpack "$renderer" -o "$bad/assets" >/dev/null
  rm "$bad/assets/TABLEAU.DAT"
  echo "no directory here" >"$bad/assets/plain.bin"
  cp "$bad/assets/plain.bin" "$bad/plain.bin"
  # In assets/, where the intro loads its files by their own names.
  bad=$artifacts/bad/assets
  same_outcome missing-asset render './plain.bin' '.\plain.bin' --hold-frames 0 --assets @
  bad=$artifacts/bad
  same_outcome missing-assets-file render 'nowhere/farhaven.exe' 'nowhere\farhaven.exe' --assets @
  same_outcome hashes-in-missing-folder render 'missing/run.hashes' 'missing\run.hashes' \
    --no-sound --hashes @
  same_outcome wav-on-missing-drive-folder render '/no-such-folder/run.wav' \
    'C:\no-such-folder\run.wav' --wav @
  # NUL is Windows' null device, in any case: written in place as /dev/null is.
  same_outcome wav-into-nul render '/dev/null' 'NUL' --no-sound --key 700 --hold-frames 0 \
    --wav @
  same_outcome hashes-into-nul render '/dev/null' 'nul' --no-sound --key 700 --hold-frames 0 \
    --hashes @
  same_outcome frames-under-a-file render 'plain.bin/frames' 'plain.bin\frames' --frames @
  same_outcome unpack-under-a-file pack 'plain.bin/out' 'plain.bin\out' \
    unpack "$windows/farhaven-pack.exe" -o @
  same_outcome list-missing-file pack 'missing/farhaven.exe' 'missing\farhaven.exe' list @
  same_outcome list-a-folder pack './assets' '.\assets' list @

  # Wine's PATH is Windows' own: no ffmpeg.exe on it.
  local code=0 expected="farhaven-render: --video needs ffmpeg: ffmpeg.exe is not on the PATH"
  (cd "$bad" && wine "$windows/farhaven-render.exe" --video 'run.mp4' >video.out 2>video.err) ||
    code=$?
  if [ "$code" != 3 ] || [ "$(<"$bad/video.err")" != "$expected" ]; then
    fail "--video without ffmpeg: exit code $code and \"$(<"$bad/video.err")\", not 3 and" \
      "\"$expected\""
  fi
  note "--video without ffmpeg: exit code 3 and \"$expected\""
}

# 4. The window: menu, key, a scene, close.
window_run() {
  if [ $display = no ]; then
    note "the window: SKIPPED: Xvfb cannot start here"
    return
  fi
  artifacts=$artifacts/window
  prepare_reference
  # start_program runs one file: this one starts the program under wine.
  local launcher=$artifacts/farhaven-under-wine
  printf '#!/bin/sh\nexec wine "%s"\n' "$windows/farhaven.exe" >"$launcher"
  chmod +x "$launcher"
  start_program "$launcher" "$artifacts/window.stdout" "$artifacts/window.stderr"
  local tries=0
  until window=$(wait_for_window); do
    tries=$((tries + 1))
    if [ $tries -ge 6 ] || ! program_running; then
      fail "no window appeared: $(cat "$artifacts/window.stderr")"
    fi
  done
  sleep 1
  key_time=$(now) # not yet: the menu shot's frames are all the menu's
  take_shot "$artifacts/menu.png"
  press_key "$window" 2>/dev/null # xdotool warns of Xvfb without a window manager
  key_time=$(now)
  expect_match "the menu" "$artifacts/menu.png" 0 $((key_frame - 1)) 0
  # Wine on two busy cores may load for seconds after the key, so the window
  # can be well behind the clock, and a shot of a moving scene can catch the
  # window between two frames: the shot is of the credits scene, whose
  # portraits hold still, may lag it by seconds, and is taken again a few
  # times while it matches nothing. Wine's window may show the picture half
  # updated: a shot may differ from its frame in up to half a per cent of its
  # pixels (another scene differs in tens of per cent).
  frames_behind=400
  max_wrong_percent=0.5
  local middle tries=0
  middle=$(middle_of CreditsScene ObjectScene)
  sleep_until "$(awk -v f="$middle" -v key="$key_time" -v first="$key_frame" \
    'BEGIN { printf "%.3f", key + (f - first) / 70.086 }')"
  until take_shot "$artifacts/scene.png" &&
    shot_matches "$artifacts/scene.png" $((shot_first - frames_behind)) \
      $((shot_last + frames_ahead)) "$shot_first"; do
    tries=$((tries + 1))
    if [ $tries -ge 4 ] || ! program_running; then break; fi
    sleep 1.5
  done
  expect_match "the credits scene" "$artifacts/scene.png" $((shot_first - frames_behind)) \
    $((shot_last + frames_ahead)) "$shot_first"
  "$closer" "$window" || fail "could not ask window $window to close"
  wait_for_exit 30 || fail "farhaven.exe still runs three seconds after its window was asked to close"
  [ "$program_code" = 0 ] || fail "closing the window ended farhaven.exe with exit code" \
    "$program_code, not 0: $(cat "$artifacts/window.stderr")"
  local printed
  printed=$(stat -c %s "$artifacts/window.stdout")
  if [ "$printed" -eq 0 ] ||
    ! cmp -s -n "$printed" "$artifacts/window.stdout" "$artifacts/renderer-stdout.txt"; then
    fail "farhaven.exe printed other texts than the renderer"
  fi
  note "the window showed the menu and the credits scene and closed with exit code 0"
}

# 5. Texts in a console. The lines without the spaces that fill a screen's
# rows, the empty rows below the text and the texts' own carriage returns.
screen_lines() {
  sed 's/\r$//; s/ *$//' "$1" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

console_texts() {
  local dir=$artifacts/console check=$windows/tests/host/farhaven-console-check.exe program kind
  mkdir -p "$dir"
  for program in farhaven farhaven-render farhaven-pack; do
    kind=$(x86_64-w64-mingw32-objdump -p "$windows/$program.exe" | sed -n 's/^Subsystem.*(\(.*\))/\1/p')
    if [ "$program" = farhaven ]; then
      [ "$kind" = "Windows GUI" ] || fail "farhaven.exe is a \"$kind\" program, not a window program"
    else
      [ "$kind" = "Windows CUI" ] || fail "$program.exe is a \"$kind\" program, not a console one"
    fi
  done
  # A short run: the sound report, the menu, and the line of its end.
  (cd "$dir" && "$renderer" --max-frames 200 >native.out 2>native.err) || true
  cat "$dir/native.out" "$dir/native.err" >"$dir/native.txt"
  (cd "$dir" && wine "$check" 60 handles "$windows/farhaven-render.exe" --max-frames 200 \
    >render.screen) || fail "farhaven-console-check could not run farhaven-render.exe"
  diff <(screen_lines "$dir/native.txt") <(screen_lines "$dir/render.screen") >"$dir/render.diff" ||
    fail "the console shows other texts than farhaven-render prints: $(head -n 6 "$dir/render.diff")"
  note "farhaven-render.exe's texts in a console: $(grep -m1 Sound "$dir/render.screen" | sed 's/^ *//')," \
    "$(grep -m1 Fran "$dir/render.screen")"
  if [ $display = no ]; then
    note "the window's texts in a console: SKIPPED: Xvfb cannot start here"
    return
  fi
  # The window waits at its menu; it is ended once the menu has had time.
  (cd "$dir" && SDL_AUDIODRIVER=dummy wine "$check" 20 none "$windows/farhaven.exe" \
    >window.screen) || fail "farhaven-console-check could not run farhaven.exe"
  local lines
  lines=$(screen_lines "$dir/window.screen" | wc -l)
  grep -q "Select your language" "$dir/window.screen" ||
    fail "farhaven.exe wrote no menu to the console it was started from:" \
      "$(head -n 4 "$dir/window.screen")"
  diff <(screen_lines "$dir/native.out" | head -n "$lines") <(screen_lines "$dir/window.screen") \
    >"$dir/window.diff" ||
    fail "farhaven.exe wrote other texts to its console: $(head -n 6 "$dir/window.diff")"
  note "farhaven.exe writes its $lines lines to the console it was started from"
}

host_check
console_texts
golden_runs
pack_runs
bad_inputs
window_run
note "passed in $((SECONDS - started)) s"
