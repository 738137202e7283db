#!/usr/bin/env bash
# The browser build in a real browser: checks the page's JavaScript and the
# build's scripts with ESLint (tests/web/eslint.config.mjs), builds the site
# (scripts/web.sh build, after the native build) and drives it in Debian's
# chromium through playwright-core (tests/web/), against a server on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v npm >/dev/null || {
  echo "scripts/web-test.sh: npm is missing (it comes with Node.js 20 or later)" >&2
  exit 1
}
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
tests/web/node_modules/.bin/eslint -c tests/web/eslint.config.mjs src/backends/web/site scripts/lib tests/web/*.mjs
scripts/web.sh build >/dev/null
cd tests/web
node --test bundle.test.mjs browser.test.mjs site.test.mjs looks.test.mjs
