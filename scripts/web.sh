#!/usr/bin/env bash
# The intro in a browser, after the native build (scripts/build.sh):
#   scripts/web.sh build          the site in build-web/dist/ (index.html and what it loads,
#                                 their compressed copies, and farhaven.html: all in one file)
#   scripts/web.sh serve [PORT]   serves it on 127.0.0.1 and prints the address
# The browser build compiles the intro, the PC and the web backend with
# Debian's emscripten against libopenmpt built from Debian's source (cached,
# once per version); it takes the generated sources and the assets from build/.
set -euo pipefail
cd "$(dirname "$0")/.."
native="${FARHAVEN_NATIVE_BUILD:-$PWD/build}"
web="$PWD/build-web"

usage() {
  echo "usage: scripts/web.sh build | serve [PORT]" >&2
  exit 2
}

build() {
  scripts/install-deps.sh play web
  # shellcheck source=scripts/lib/emscripten.sh
  . scripts/lib/emscripten.sh
  if [ ! -f "$native/assets.pack" ] || [ ! -d "$native/generated" ] || [ ! -x "$native/farhaven-render" ]; then
    echo "scripts/web.sh: no native build in $native; run scripts/build.sh first" >&2
    exit 1
  fi
  local openmpt
  openmpt=$(scripts/lib/web-libopenmpt.sh)
  emcmake cmake -S . -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFARHAVEN_NATIVE_BUILD="$native" -DFARHAVEN_WEB_OPENMPT="$openmpt" >/dev/null
  cmake --build "$web" -j"$(web_jobs)"
  echo "The site is in $web/dist/"
}

case "${1:-}" in
  build)
    [ $# -eq 1 ] || usage
    build
    ;;
  serve)
    [ $# -le 2 ] || usage
    [ -f "$web/dist/index.html" ] || {
      echo "scripts/web.sh: no site in $web/dist; run scripts/web.sh build first" >&2
      exit 1
    }
    exec node scripts/lib/serve.mjs "$web/dist" "${2:-8086}"
    ;;
  *)
    usage
    ;;
esac
