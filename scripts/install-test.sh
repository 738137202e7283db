#!/usr/bin/env bash
# Installs a native build into a scratch folder (cmake --install) and checks
# what it put there, offline: every file in its place, the desktop entry
# (desktop-file-validate), the AppStream metadata (appstreamcli validate
# --no-net), the manual pages (mandoc -Tlint, which must have nothing to
# say) and the bash completions. Each validator is also given a broken copy
# and must refuse it, so that one that passes everything is caught.
# Usage: scripts/install-test.sh [BUILD_DIR]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
id=invalid.harvane.farhaven
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install-test: $*" >&2
  exit 1
}

cmake --build "$build" >/dev/null
cmake --install "$build" --prefix "$work/usr" >/dev/null
share=$work/usr/share

echo "== the installed files"
expected=(bin/farhaven bin/farhaven-render bin/farhaven-pack
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg")
for program in farhaven farhaven-render farhaven-pack; do
  expected+=("share/man/man6/$program.6" "share/bash-completion/completions/$program")
done
for size in 16 24 32 48 64 128 192 256 512; do
  expected+=("share/icons/hicolor/${size}x$size/apps/$id.png")
done
for file in "${expected[@]}"; do
  [ -s "$work/usr/$file" ] || fail "$file was not installed"
done
# Each program shows the project's version.
version=$(sed -n 's/^project(farhaven VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
for program in farhaven farhaven-render farhaven-pack; do
  [ -x "$work/usr/bin/$program" ] || fail "bin/$program is not executable"
  shown=$("$work/usr/bin/$program" --version)
  [ "$shown" = "$program $version" ] || fail "bin/$program --version says \"$shown\", not \"$program $version\""
  # A --help or --version that cannot be written fails, in one line.
  for option in --help --version; do
    if "$work/usr/bin/$program" "$option" >/dev/full 2>"$work/full-err"; then
      fail "$program $option >/dev/full exits with 0"
    fi
    [ "$(wc -l <"$work/full-err")" = 1 ] && grep -q "^$program: cannot write" "$work/full-err" ||
      fail "$program $option >/dev/full says \"$(cat "$work/full-err")\""
  done
done
# The installed renderer carries its assets: a short run that ends on its own.
(cd "$work" && usr/bin/farhaven-render --no-sound --memory 1000 --menu-frames 1 --hold-frames 1 \
  --hashes short.hashes >/dev/null) || fail "the installed farhaven-render does not run"

# check NAME FILE COMMAND...: the command must accept FILE without a word,
# and refuse each broken copy of it (broken by a sed script) with its reason.
check() {
  local name=$1 file=$2
  shift 2
  local output code=0
  output=$("$@" "$file" 2>&1) || code=$?
  # mandoc -Tlint has said something when it has output at all.
  if [ "$code" -ne 0 ] || { [ "$name" = mandoc ] && [ -n "$output" ]; }; then
    echo "$output" >&2
    fail "$name refuses $file"
  fi
  echo "$name: $(basename "$file") accepted"
}
refuses() {
  local name=$1 file=$2 breakage=$3
  shift 3
  local broken
  broken=$work/broken/$(basename "$file")
  mkdir -p "$work/broken"
  sed "$breakage" "$file" >"$broken"
  cmp -s "$file" "$broken" && fail "the sed script '$breakage' changes nothing in $file"
  local output code=0
  output=$("$@" "$broken" 2>&1) || code=$?
  if [ "$code" -eq 0 ] && { [ "$name" != mandoc ] || [ -z "$output" ]; }; then
    fail "$name accepts $(basename "$file") broken by '$breakage'"
  fi
  echo "$name refuses $(basename "$file") broken by '$breakage': $(echo "$output" | grep -m1 -v '^$')"
}

echo "== the desktop entry"
desktop=$share/applications/$id.desktop
check desktop-file-validate "$desktop" desktop-file-validate
refuses desktop-file-validate "$desktop" '/^Type=/d' desktop-file-validate
refuses desktop-file-validate "$desktop" 's/^Categories=.*/Categories=Nowhere;/' desktop-file-validate

echo "== the AppStream metadata"
metainfo=$share/metainfo/$id.metainfo.xml
check appstreamcli "$metainfo" appstreamcli validate --no-net
refuses appstreamcli "$metainfo" '/<summary>/d' appstreamcli validate --no-net
refuses appstreamcli "$metainfo" 's#</description>#</descr>#' appstreamcli validate --no-net

echo "== the manual pages"
for program in farhaven farhaven-render farhaven-pack; do
  check mandoc "$share/man/man6/$program.6" mandoc -Tlint
done
refuses mandoc "$share/man/man6/farhaven-render.6" '1s/ 6 .*/ 6/' mandoc -Tlint
refuses mandoc "$share/man/man6/farhaven-pack.6" 's/^\.SH OPTIONS/.SX OPTIONS/' mandoc -Tlint
# Every option --help shows is on the manual page.
for program in farhaven farhaven-render farhaven-pack; do
  while read -r option; do
    grep -q "^\\\\fB${option//-/\\\\-}\\\\fR" "$share/man/man6/$program.6" ||
      fail "$program --help shows $option, its manual page does not"
  done < <("$work/usr/bin/$program" --help | sed -n '/^keys:/q; s/^  \([a-z-][a-z-]*\).*/\1/p')
done
# And every key the window's --help lists.
while read -r key; do
  grep -qF "\\fB${key}\\fR" "$share/man/man6/farhaven.6" ||
    fail "farhaven --help shows the key $key, its manual page does not"
done < <("$work/usr/bin/farhaven" --help | sed -n '/^keys:/,$ s/^  \([^ ].*[^ ]\)  .*/\1/p')

echo "== the bash completions"
completions=$share/bash-completion/completions
# complete PROGRAM WORD...: what the completion offers for the last word.
complete_words() {
  bash -c '. /usr/share/bash-completion/bash_completion
    . "$1/$2"
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    "_${1//-/_}" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' complete "$completions" "$@"
}
mkdir -p "$work/complete/frames-dir" && touch "$work/complete/frames-file"
want() {
  local wanted=$1
  shift
  local got
  got=$(cd "$work/complete" && complete_words "$@" | sort | paste -sd' ')
  [ "$got" = "$wanted" ] || fail "completing \"$*\" offers \"$got\", not \"$wanted\""
}
want "--wav" farhaven-render --wa
want "frames-dir frames-file" farhaven-render --wav fr
want "frames-dir" farhaven-render --frames fr
want "" farhaven-render --key ""
want "link list" farhaven-pack l
want "frames-dir" farhaven-pack unpack x -o fr
want "--help" farhaven --he
want "crt" farhaven --look c
want "crt pixels sharp" farhaven --look ""
# Every option that takes a value offers what it takes: its words, files or
# folders, or nothing for a number of the user's own.
want "ObjectScene OpeningScene OpeningSweep" farhaven --start O
want "frames-dir frames-file" farhaven --assets fr
want "frames-dir frames-file" farhaven-render --assets fr
want "frames-dir frames-file" farhaven-render --video fr
want "cubic linear none sinc" farhaven --interpolation ""
want "cubic linear none sinc" farhaven-render --interpolation ""
want "1996" farhaven --pace ""
want "1996" farhaven-render --pace ""
want "30 60 70.086" farhaven-render --fps ""
want "crt pixels sharp" farhaven-render --look ""
want "" farhaven --mix-rate ""
want "" farhaven-render --video-size ""
echo "install-test: all checks passed"
