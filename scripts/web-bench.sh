#!/usr/bin/env bash
# Measures the browser build in chromium (bench/web_bench.mjs): the virtual
# clock's whole run against farhaven-render's, the site's download, the time
# to the menu; with --real also a whole run on the real clock (about two
# minutes): the tab's CPU and how well sound and frames kept together; with
# --floor also the CPU of a page without the program that only puts up a
# picture at 70 Hz, the browser's own share for such a page (a minute).
# With --seek, the time from a move of the seek bar to its frame on view.
# Usage: scripts/web-bench.sh [--real] [--floor] [--seek]   (after scripts/build.sh and scripts/web.sh build)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-web/dist/index.html ] || [ ! -x build/farhaven-render ]; then
  echo "scripts/web-bench.sh: build build/ and build-web/ first (scripts/build.sh, scripts/web.sh build)" >&2
  exit 1
fi
[ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
exec node bench/web_bench.mjs "$@"
