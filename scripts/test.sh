#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds and runs every test:
# the test suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzers for a bounded time, and the
# real-window run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== build and test"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j2

echo "== sanitizer build and test"
scripts/build.sh build-asan -DFARHAVEN_SANITIZE=ON -DFARHAVEN_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j2

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzers"
  scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
fi

if [ -x scripts/window-test.sh ]; then
  echo "== the real window under Xvfb"
  scripts/window-test.sh
fi
echo "All tests passed."
