#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree (dpkg-buildpackage
# -us -uc -b, offline), checks it with lintian, which must find no error and
# no warning, and checks that the package's farhaven-render plays the golden
# runs (tests/golden). The package lands in OUT_DIR. With ARCH (arm64) it is
# cross-built for that architecture (dpkg-buildpackage -aARCH) and its
# renderer runs under qemu-user.
# Usage: scripts/deb.sh [OUT_DIR] [ARCH]   (default build-deb/, this machine's)
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${2:-$(dpkg --print-architecture)}
cross=()
run=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  scripts/install-deps.sh play package "$arch"
  cross=("-a$arch")
  run=("qemu-$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)-static")
else
  scripts/install-deps.sh play package
fi
out=$(realpath -m "${1:-build-deb}")
fail() {
  echo "scripts/deb.sh: $*" >&2
  exit 1
}

# One version: the project's, which the package's must carry.
version=$(sed -n 's/^project(farhaven VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
package_version=$(dpkg-parsechangelog -S Version)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
[ "${package_version%-*}" = "$version" ] ||
  fail "debian/changelog is at $package_version, the project at $version"
# The package builds from what playing installs: its build dependencies are
# the [play] section of scripts/packages.txt, but for ffmpeg, which only runs,
# and g++, which every Debian build has (build-essential).
play=$(awk '/^\[[a-z]+\]/ { keep = $1 == "[play]"; next } keep && !/^\s*(#|$)/ { print $1 }' \
  scripts/packages.txt | grep -vx -e ffmpeg -e g++ | sort)
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control |
  sed -n 's/^ \([a-z0-9.+-]*\),$/\1/p' | sort)
if [ "$play" != "$build_depends" ]; then
  diff <(echo "$play") <(echo "$build_depends") >&2 || true
  fail "debian/control's Build-Depends (right) differ from scripts/packages.txt's [play] (left)"
fi
deb=farhaven_${package_version}_$arch.deb

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The source files as they are in the work tree (tracked, or new and not
# ignored), so that nothing built here goes into the package.
tree=$work/farhaven-$version
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$tree"

echo "== dpkg-buildpackage -us -uc -b ${cross[*]}"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
start=$SECONDS
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b "${cross[@]}") \
  >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  fail "dpkg-buildpackage failed (the last lines above)"
fi
echo "built $deb in $((SECONDS - start)) s"
[ -f "$work/$deb" ] || fail "dpkg-buildpackage made no $deb"

echo "== lintian"
if ! lintian --fail-on error,warning --display-info "$work/$deb"; then
  fail "lintian finds errors or warnings in $deb"
fi

echo "== the package's farhaven-render plays the golden runs"
dpkg-deb -x "$work/$deb" "$work/root"
renderer=$work/root/usr/bin/farhaven-render
(cd "$work" && "${run[@]}" "$renderer" --hashes sound.hashes >/dev/null &&
  "${run[@]}" "$renderer" --no-sound --key 700 --hashes no-sound.hashes >/dev/null) ||
  fail "the package's farhaven-render failed"
for run in sound no-sound; do
  cmp "$work/$run.hashes" "tests/golden/$run.hashes" ||
    fail "the package's farhaven-render --hashes differs from tests/golden/$run.hashes"
done

mkdir -p "$out"
mv "$work/$deb" "$out/"
echo "The package is $out/$deb ($(du -k "$out/$deb" | cut -f1) KiB)"
