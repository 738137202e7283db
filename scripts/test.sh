#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds and runs every test:
# the test suite, the same suite and the whole run under AddressSanitizer and
# UndefinedBehaviorSanitizer, the whole run under valgrind, the fuzzers up to a
# few million executions each, and the real-window run under Xvfb.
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
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j2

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
  # Executions for a few million each (about 40,000 a second for the decoder,
  # 10,000 for unpacking, 170,000 for the directory and the module loader on
  # one core); the encoder's round trip takes some 1.5 ms under the sanitizers,
  # so it gets fewer. FUZZ_SECONDS bounds every target's time.
  FUZZ_RUNS=${FUZZ_RUNS:-"decoder_fuzz=3000000 directory_fuzz=3000000 module_load_fuzz=3000000
    pack_unpack_fuzz=3000000 encoder_fuzz=150000"} scripts/fuzz.sh "${FUZZ_SECONDS:-600}"
fi

if [ -x scripts/window-test.sh ]; then
  echo "== the real window under Xvfb"
  scripts/window-test.sh
fi
echo "All tests passed."
