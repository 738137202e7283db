#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the layers' includes,
# builds and runs every test: the test suite, what cmake --install installs,
# the Debian package, the release script's refusals, the same suite and the
# whole run under AddressSanitizer and UndefinedBehaviorSanitizer, the whole
# run under valgrind, the fuzzers up to a few million executions each, the
# real-window run under Xvfb, the browser build in chromium, the Windows
# build under wine, and the arm64 build under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play test windows web package arm64

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== layers"
scripts/layer-check.sh

echo "== build and test"
scripts/build.sh build -DFARHAVEN_TESTS=ON -DFARHAVEN_BENCH=ON
ctest --test-dir build --output-on-failure --no-tests=error -j2

echo "== cmake --install and its desktop entry, metadata, manual pages and completions"
scripts/install-test.sh build

echo "== the Debian package, lintian and its golden runs"
scripts/deb.sh build-deb

echo "== the release script stops at a failing step"
scripts/release-test.sh

echo "== sanitizer build and test"
scripts/build.sh build-asan -DFARHAVEN_SANITIZE=ON -DFARHAVEN_TESTS=ON -DFARHAVEN_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --no-tests=error -j2

echo "== the whole run under AddressSanitizer and UndefinedBehaviorSanitizer"
asan_run=$(mktemp -d)
renderer=$PWD/build-asan/farhaven-render
(cd "$asan_run" && "$renderer" --no-sound --key 700 >/dev/null)
(cd "$asan_run" && "$renderer" --wav run.wav >/dev/null)
rm -rf "$asan_run"
unset ASAN_OPTIONS UBSAN_OPTIONS

echo "== the whole run under valgrind"
scripts/valgrind-run.sh build

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzers"
  # Side by side, each up to the executions given or five minutes. On two
  # cores of a busy machine (taskset -c 0,1) the directory reader and the
  # module loader reach their 3,000,000 in about 100 s; in the five minutes
  # the decoder made 1,400,000, unpacking 1,700,000 and the encoder's round
  # trip (inputs cut to 160 bytes) 1,190,000.
  FUZZ_RUNS=${FUZZ_RUNS:-"decoder_fuzz=3000000 directory_fuzz=3000000 module_load_fuzz=3000000
    pack_unpack_fuzz=3000000 encoder_fuzz=3000000"} scripts/fuzz.sh "${FUZZ_SECONDS:-300}"
fi

if [ -x scripts/window-test.sh ]; then
  echo "== the real window under Xvfb"
  scripts/window-test.sh
  echo "== the window's looks under Xvfb"
  scripts/window-looks-test.sh
  echo "== the window at the 1996 pace under Xvfb"
  scripts/window-pace-test.sh
fi
if [ -x scripts/windows.sh ]; then
  echo "== the Windows build under wine"
  scripts/windows.sh build
  scripts/wine-test.sh build-windows build
fi
if command -v qemu-aarch64-static >/dev/null; then
  echo "== the arm64 build's golden runs and farhaven-pack under qemu-user"
  scripts/arm64.sh --check build
else
  echo "== skipped: the arm64 build under qemu-user (no qemu-aarch64-static: scripts/install-deps.sh arm64)"
fi
echo "== the browser build in chromium"
scripts/web-test.sh

echo "All tests passed."
