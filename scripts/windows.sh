#!/usr/bin/env bash
# Cross-builds the Windows programs (farhaven.exe, farhaven-render.exe,
# farhaven-pack.exe) into build-windows/ with Debian's mingw-w64, and packs
# them with a README and the licences of what is inside into
# build-windows/dist/farhaven-windows-x86_64.zip. The assets and the
# farhaven-pack that links them come from the native build, which is built
# first when it is not there; the libraries from scripts/windows-libs.sh.
# Usage: scripts/windows.sh [NATIVE_BUILD_DIR]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play windows

native=$(realpath -m "${1:-build}")
out=build-windows
if [ ! -x "$native/farhaven-pack" ] || [ ! -f "$native/prebuilt/assets.txt" ]; then
  echo "== the native build (for the assets and farhaven-pack)"
  scripts/build.sh "$native"
fi
cmake --build "$native" --target farhaven-pack farhaven_prebuilt >/dev/null

echo "== the libraries for Windows"
mapfile -t prefixes < <(scripts/windows-libs.sh)
[ ${#prefixes[@]} -gt 0 ] || exit 1

echo "== the Windows programs"
# -s strips the programs before their assets are linked on (never after);
# no link time in their headers, so a build of one commit is the same bytes.
cmake -S . -B "$out" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -Wl,--no-insert-timestamp" \
  "-DFARHAVEN_MINGW_PREFIXES=$(
    IFS=';'
    echo "${prefixes[*]}"
  )" \
  -DFARHAVEN_PREBUILT_ASSETS="$native/prebuilt" \
  -DFARHAVEN_HOST_PACK="$native/farhaven-pack" >/dev/null
cmake --build "$out"

programs=(farhaven.exe farhaven-render.exe farhaven-pack.exe)
# Static programs need no DLL but Windows' own.
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-objdump -p "$out/$program" | sed -n 's/^\s*DLL Name: //p' | while read -r dll; do
    case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | \
      shell32.dll | setupapi.dll | version.dll | advapi32.dll | msvcrt.dll | rpcrt4.dll | \
      api-ms-win-*) ;;
    *)
      echo "windows.sh: $program needs $dll, which is not part of Windows" >&2
      exit 1
      ;;
    esac
  done
done

# Each carries the project's version and the icon (windres).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
for program in "${programs[@]}"; do
  strings -el "$out/$program" | grep -qxF "$version" ||
    { echo "windows.sh: $program carries no version $version" >&2; exit 1; }
  x86_64-w64-mingw32-objdump -h "$out/$program" | grep -q '\.rsrc' ||
    { echo "windows.sh: $program has no resources" >&2; exit 1; }
done

echo "== the package"
name=farhaven-windows-x86_64
stage=$out/dist/$name
rm -rf "$out/dist"
mkdir -p "$stage/licences"
cp "${programs[@]/#/$out/}" "$stage/"
cp docs/windows-readme.txt "$stage/README.txt"
cp LICENSE "$stage/LICENSE.txt"
sed -i 's/$/\r/' "$stage/README.txt" "$stage/LICENSE.txt" # Notepad's line ends
for prefix in "${prefixes[@]}"; do
  if [ -d "$prefix/share/licences" ]; then
    cp -r "$prefix/share/licences" "$stage/licences/$(basename "$prefix")"
  fi
done
licence() {
  mkdir -p "$stage/licences/$1"
  cp "${@:2}" "$stage/licences/$1/"
}
licence zlib /usr/share/doc/libz-mingw-w64/copyright
licence mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright
licence gcc-runtime /usr/share/doc/gcc-mingw-w64-base/copyright
licence console-font /usr/share/doc/console-data/copyright /usr/share/common-licenses/GPL-2
licence dejavu-fonts /usr/share/doc/fonts-dejavu-core/copyright
# The same bytes from the same commit: every file at the commit's time (or
# SOURCE_DATE_EPOCH), the names in one order, no owners or extra times.
when=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
find "$stage" -exec touch -h -d "@$when" {} +
(cd "$out/dist" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$name.zip")
size=$(stat -c %s "$out/dist/$name.zip")
echo "$out/dist/$name.zip: $((size / 1024)) KiB"
if [ "$size" -gt $((8 * 1024 * 1024)) ]; then
  echo "windows.sh: the package is larger than 8 MiB" >&2
  exit 1
fi
