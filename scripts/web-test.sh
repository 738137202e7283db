#!/usr/bin/env bash
# The browser build in a real browser: builds the site (scripts/web.sh build,
# after the native build) and drives it in Debian's chromium through
# playwright-core (tests/web/), against a server on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v npm >/dev/null || {
  echo "scripts/web-test.sh: npm is missing (it comes with Node.js 20 or later)" >&2
  exit 1
}
scripts/web.sh build >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
cd tests/web
node --test browser.test.mjs site.test.mjs looks.test.mjs
