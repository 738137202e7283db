#!/usr/bin/env bash
# Builds everything a release hands out into build-release/ (or OUT_DIR):
#   farhaven_VERSION-1_ARCH.deb          the Debian package (scripts/deb.sh), for
#                                        this machine and for arm64
#   farhaven-windows-VERSION-x86_64.zip  the Windows programs (scripts/windows.sh)
#   farhaven-web-VERSION.tar.gz          the site (scripts/web.sh build)
#   farhaven-VERSION.tar.gz              the source (git archive of HEAD)
#   SHA256SUMS                           over the five
# The work tree must be clean, so that every artefact is built from HEAD, and
# OUT_DIR, if it is there, must hold an earlier release and nothing else.
# The artefacts are made in a scratch folder beside OUT_DIR, which replaces
# OUT_DIR only once all of them are there: a step that fails stops the
# release with its reason and leaves OUT_DIR as it was.
# Usage: scripts/release.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-release}")
fail() {
  echo "scripts/release.sh: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(farhaven VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
if [ -n "$(git status --porcelain)" ]; then
  git status --short >&2
  fail "the work tree has changes (above): commit or stash them, so the release is HEAD"
fi

# OUT_DIR is replaced whole: only an earlier release (or nothing) may be there.
if [ -e "$out" ]; then
  [ -d "$out" ] || fail "$out is not a folder"
  for file in "$out"/* "$out"/.[!.]*; do
    [ -e "$file" ] || continue
    case $(basename "$file") in
    SHA256SUMS | farhaven*.deb | farhaven*.zip | farhaven*.tar.gz) ;;
    *) fail "$out holds $(basename "$file"), which no release wrote: remove it or name another folder" ;;
    esac
  done
fi

mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$out.partial.XXXXXX")
logs=$(mktemp -d)
trap 'rm -rf "$staging" "$logs"' EXIT

# step NAME COMMAND...: runs one step with its output in a log; a failure
# shows the log's end and stops the release.
step() {
  local name=$1
  shift
  echo "== $name"
  local start=$SECONDS
  if ! "$@" >"$logs/$name.log" 2>&1; then
    tail -n 25 "$logs/$name.log" >&2
    fail "stopped at \"$name\": it failed (its last lines above); $(basename "$out") is unchanged"
  fi
  echo "   done in $((SECONDS - start)) s"
}

source_archive() {
  git archive --format=tar --prefix="farhaven-$version/" HEAD | gzip -9n >"$staging/farhaven-$version.tar.gz"
}
windows_zip() {
  scripts/windows.sh build
  cp build-windows/dist/farhaven-windows-x86_64.zip "$staging/farhaven-windows-$version-x86_64.zip"
}
web_archive() {
  scripts/web.sh build
  # The same bytes from the same site: names sorted, no owners, one time.
  local when
  when=$(git log -1 --format=%ct)
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$when" \
    --transform="s,^dist,farhaven-web-$version," -C build-web -cf - dist |
    gzip -9n >"$staging/farhaven-web-$version.tar.gz"
}
checksums() {
  (cd "$staging" && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS)
}

scripts/install-deps.sh play windows web package arm64
step source source_archive
step deb scripts/deb.sh "$staging"
step deb-arm64 scripts/deb.sh "$staging" arm64
step native scripts/build.sh build
step windows windows_zip
step web web_archive
step checksums checksums

rm -rf "$out"
mv "$staging" "$out"
chmod 755 "$out"
echo "The release is in $out:"
(cd "$out" && ls -l --block-size=K -- *)
