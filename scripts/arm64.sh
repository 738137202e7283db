#!/usr/bin/env bash
# Cross-builds the Linux programs for 64-bit ARM (aarch64) into build-arm64/
# with Debian's g++-aarch64-linux-gnu and the arm64 libraries
# (cmake/aarch64-linux-gnu.cmake), runs them under qemu-user: the golden runs
# (tests/golden, with and without sound) and farhaven-pack's list and unpack,
# which must equal the native programs', then builds the Debian package
# farhaven_VERSION-1_arm64.deb into build-deb-arm64/ (scripts/deb.sh, lintian
# clean). The assets and the farhaven-pack that links them come from the
# native build, which is built first when it is not there.
# With --check only farhaven-render and farhaven-pack are built and run, and
# no package is made (scripts/test.sh).
# Usage: scripts/arm64.sh [--check] [NATIVE_BUILD_DIR]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
scripts/install-deps.sh play arm64

native=$(realpath -m "${1:-build}")
out=build-arm64
fail() {
  echo "scripts/arm64.sh: $*" >&2
  exit 1
}
if [ ! -x "$native/farhaven-pack" ] || [ ! -f "$native/prebuilt/assets.txt" ]; then
  echo "== the native build (for the assets and farhaven-pack)"
  scripts/build.sh "$native"
fi
cmake --build "$native" --target farhaven-render farhaven-pack farhaven_prebuilt >/dev/null

echo "== the arm64 programs"
start=$SECONDS
cmake -S . -B "$out" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release \
  -DFARHAVEN_PREBUILT_ASSETS="$native/prebuilt" \
  -DFARHAVEN_HOST_PACK="$native/farhaven-pack" >/dev/null
if [ $check -eq 1 ]; then
  cmake --build "$out" --target farhaven-render farhaven-pack
else
  cmake --build "$out"
fi
echo "built in $((SECONDS - start)) s"
for program in farhaven-render farhaven-pack $([ $check -eq 1 ] || echo farhaven); do
  file -b "$out/$program" | grep -q "ARM aarch64" || fail "$out/$program is not an arm64 program"
done

# Run through qemu-user directly (binfmt need not be set up); the arm64
# libraries are Debian's multiarch ones, found by the arm64 ld.so.
qemu=(qemu-aarch64-static)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "== the golden runs under qemu-user"
start=$SECONDS
(cd "$work" && "${qemu[@]}" "$OLDPWD/$out/farhaven-render" --hashes sound.hashes >/dev/null &&
  "${qemu[@]}" "$OLDPWD/$out/farhaven-render" --no-sound --key 700 \
    --hashes no-sound.hashes >/dev/null) || fail "the arm64 farhaven-render failed"
for run in sound no-sound; do
  cmp "$work/$run.hashes" "tests/golden/$run.hashes" ||
    fail "the arm64 farhaven-render --hashes differs from tests/golden/$run.hashes"
  echo "$run: $(grep -cv '^chapter' "$work/$run.hashes") frames as tests/golden/$run.hashes"
done
echo "in $((SECONDS - start)) s"

echo "== farhaven-pack list and unpack under qemu-user"
# The same files with the same sizes and checksums; their offsets are each
# program's own.
listing() { cut -f1,3- "$1"; }
"${qemu[@]}" "$out/farhaven-pack" list "$out/farhaven-render" >"$work/list-arm64.txt"
"$native/farhaven-pack" list "$native/farhaven-render" >"$work/list-native.txt"
cmp <(listing "$work/list-arm64.txt") <(listing "$work/list-native.txt") ||
  fail "farhaven-pack list of the arm64 farhaven-render differs from the native one's"
"${qemu[@]}" "$out/farhaven-pack" unpack "$out/farhaven-render" -o "$work/arm64" >/dev/null
"$native/farhaven-pack" unpack "$native/farhaven-render" -o "$work/native" >/dev/null
diff -r "$work/arm64" "$work/native" >/dev/null ||
  fail "farhaven-pack unpack of the arm64 farhaven-render differs from the native one's"
echo "$(wc -l <"$work/list-arm64.txt") files listed and unpacked, as natively"

if [ $check -eq 0 ]; then
  echo "== the Debian package"
  scripts/deb.sh build-deb-arm64 arm64
fi
