#!/usr/bin/env bash
# Cross-builds the libraries the Windows programs link that Debian does not
# ship for mingw-w64 (SDL2, libopenmpt, libpng, xxHash), from Debian's own
# source packages, as static libraries. Each goes into its own folder of the
# cache, named by the Debian source version, so a machine builds each version
# once: ${FARHAVEN_CACHE:-~/.cache/farhaven}/mingw-w64/<package>-<version>/.
# zlib comes from libz-mingw-w64-dev. Prints the library folders (prefixes)
# to build with, one a line, on stdout; everything else goes to stderr.
# Usage: scripts/windows-libs.sh   (JOBS=N sets the parallel jobs, default nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

host=x86_64-w64-mingw32
cache=${FARHAVEN_CACHE:-$HOME/.cache/farhaven}/mingw-w64
jobs=${JOBS:-$(nproc)}
sysroot=/usr/$host
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
# Only the cross libraries are seen by the configure scripts, never the native.
export PKG_CONFIG_LIBDIR=$sysroot/lib/pkgconfig PKG_CONFIG_PATH=""

log() { echo "windows-libs: $*" >&2; }
# shellcheck source=scripts/lib/deb-src.sh
. scripts/lib/deb-src.sh

# The newest version of source package PACKAGE apt knows.
source_version() {
  local best="" v
  for v in $(apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  echo "$best"
}

# Fetches and unpacks PACKAGE=VERSION into a fresh folder under WORK; prints
# the unpacked source folder. Checks the signatures and checksums apt and
# dpkg-source know of.
fetch_source() {
  local package=$1 version=$2 work=$3
  (cd "$work" && apt-get source -qq "$package=$version" >"$work/fetch.log" 2>&1) || {
    log "cannot fetch the source of $package $version:"
    cat "$work/fetch.log" >&2
    exit 1
  }
  find "$work" -mindepth 1 -maxdepth 1 -type d -name "*-*" | head -n1
}

# Builds PACKAGE with the function BUILD_FUNCTION unless its folder is there.
# The folder appears whole or not at all: the build installs under a
# temporary folder (DESTDIR), which is moved into place at the end.
build_library() {
  local package=$1 build_function=$2 version prefix recipe work src
  version=$(source_version "$package")
  [ -n "$version" ] || { log "apt knows no source package $package"; exit 1; }
  prefix=$cache/$package-$version
  # The folder records the recipe it was built with: a changed recipe builds again.
  recipe=$(declare -f "$build_function" copy_licences | sha256sum | cut -c1-16)
  if [ "$(cat "$prefix/.complete" 2>/dev/null)" = "$recipe" ]; then
    echo "$prefix"
    return
  fi
  log "building $package $version for $host (this happens once per version)"
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/.build-$package.XXXXXX")
  chmod 755 "$work" # apt's download user reads the source package's files here
  src=$(fetch_source "$package" "$version" "$work")
  local staging=$work/install
  local started=$SECONDS
  (cd "$src" && "$build_function" "$prefix" "$staging" &&
    copy_licences "$staging$prefix/share/licences") >"$work/build.log" 2>&1 || {
    log "building $package failed; the last lines of $work/build.log:"
    tail -n 30 "$work/build.log" >&2
    exit 1
  }
  echo "$recipe" >"$staging$prefix/.complete"
  rm -rf "$prefix"
  mv "$staging$prefix" "$prefix"
  rm -rf "$work"
  log "built $package $version in $((SECONDS - started)) s"
  echo "$prefix"
}

# The licence texts of the source tree, for the programs' package: the
# upstream files and Debian's copyright summary.
copy_licences() {
  mkdir -p "$1"
  cp debian/copyright "$1/debian-copyright"
  local file
  for file in LICENSE* LICENCE* COPYING*; do
    if [ -f "$file" ]; then cp "$file" "$1/"; fi
  done
}

# Each build function gets the final prefix and the DESTDIR to install under.
configure_static() {
  ./configure --host=$host --prefix="$1" --enable-static --disable-shared "${@:2}"
}

build_sdl2() {
  # Only the window, the keyboard and the sound: no game controllers or sensors.
  configure_static "$1" --disable-joystick --disable-haptic --disable-hidapi --disable-sensor
  make -j"$jobs"
  make install DESTDIR="$2"
  # The programs have their own main() and are console programs: no SDL_main
  # wrapper, no -mwindows.
  sed -i -e 's/ -Dmain=SDL_main//' -e 's/-lmingw32 -lSDL2main //' -e 's/ -mwindows//' \
    "$2$1/lib/pkgconfig/sdl2.pc"
}

build_png() {
  configure_static "$1" CPPFLAGS="-I$sysroot/include" LDFLAGS="-L$sysroot/lib"
  make -j"$jobs"
  make install DESTDIR="$2"
}

build_openmpt() {
  # The programs only play modules: no decoders of compressed samples, no
  # player, no sound output.
  configure_static "$1" --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
    --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp \
    --without-sndfile --without-flac
  make -j"$jobs"
  make install DESTDIR="$2"
}

build_xxhash() {
  local prefix=$1 dest=$2$1
  make -j"$jobs" CC="$CC" AR="$AR" libxxhash.a
  mkdir -p "$dest/include" "$dest/lib/pkgconfig"
  cp xxhash.h xxh3.h "$dest/include/"
  cp libxxhash.a "$dest/lib/"
  cat >"$dest/lib/pkgconfig/libxxhash.pc" <<EOF
prefix=$prefix
Name: xxhash
Description: extremely fast hash algorithm
Version: $(sed -n 's/^#define XXH_VERSION_\(MAJOR\|MINOR\|RELEASE\) *\([0-9]*\).*/\2/p' xxhash.h |
    paste -sd.)
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lxxhash
EOF
}

ensure_deb_src
command -v dpkg-source >/dev/null || { log "dpkg-source is missing (dpkg-dev)"; exit 1; }
[ -f "$sysroot/lib/libz.a" ] || { log "zlib for $host is missing (libz-mingw-w64-dev)"; exit 1; }
echo "$sysroot"
build_library xxhash build_xxhash
build_library libpng1.6 build_png
build_library libsdl2 build_sdl2
build_library libopenmpt build_openmpt
