#!/usr/bin/env bash
# Builds Debian's own libopenmpt source with emscripten, the same version as
# the native library, into the cache outside the clone, once per version:
#   ${FARHAVEN_CACHE:-~/.cache/farhaven}/emscripten/libopenmpt-<version>/
# Prints that folder (with include/ and lib/libopenmpt.a) on stdout.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=scripts/lib/emscripten.sh
. "$here/emscripten.sh"
# shellcheck source=scripts/lib/deb-src.sh
. "$here/deb-src.sh"

# This machine's own (another architecture's may be installed beside it).
version=$(dpkg-query -W -f='${source:Version}' "libopenmpt-dev:$(dpkg --print-architecture)" 2>/dev/null) || {
  echo "libopenmpt-dev is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
}
cache="${FARHAVEN_CACHE:-$HOME/.cache/farhaven}/emscripten"
prefix="$cache/libopenmpt-$version"
mkdir -p "$cache"

# One build at a time; a second caller waits and then finds it done.
exec 9>"$cache/libopenmpt.lock"
flock 9
if [ -f "$prefix/lib/libopenmpt.a" ]; then
  echo "$prefix"
  exit 0
fi

ensure_deb_src
echo "Building libopenmpt $version with emscripten into $prefix (once per version)" >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq --only-source "libopenmpt=$version" >&2) || {
  echo "apt-get source libopenmpt=$version failed: the build needs a deb-src entry for" \
    "the machine's suite in /etc/apt/sources.list.d/ (and apt-get update)" >&2
  exit 1
}
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libopenmpt-*' | head -n1)
[ -n "$src" ] || {
  echo "apt-get source gave no libopenmpt folder" >&2
  exit 1
}
stage="$work/stage"
(
  cd "$src"
  emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-portaudio --without-portaudiocpp --without-sndfile --without-flac
  emmake make -j"$(web_jobs)"
  emmake make install DESTDIR="$stage"
) >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  echo "The emscripten build of libopenmpt failed (the log's end is above)" >&2
  exit 1
}
# Moved in whole, so an interrupted build never looks finished.
rm -rf "$prefix"
mv "$stage$prefix" "$prefix"
echo "$prefix"
