#!/usr/bin/env bash
# Builds everything a release hands out into build-release/ (or OUT_DIR):
#   farhaven_VERSION-1_ARCH.deb          the Debian package (scripts/deb.sh), for
#                                        this machine and for arm64
#   farhaven-windows-VERSION-x86_64.zip  the Windows programs (scripts/windows.sh)
#   farhaven-web-VERSION.tar.gz          the site (scripts/web.sh build)
#   farhaven-VERSION.tar.gz              the source (git archive of HEAD)
#   SHA256SUMS                           over the others
# The work tree must be clean, so that every artefact is built from HEAD, and
# OUT_DIR, if it is there, must hold an earlier release and nothing else.
# The artefacts are made in a new folder beside OUT_DIR, which is swapped in
# for OUT_DIR only once all of them are there: a step that fails, or Ctrl-C
# (exit 130; SIGTERM 143, SIGHUP 129), stops the release with its reason and
# leaves OUT_DIR as it was. Every archive is the same bytes from the same
# commit: SOURCE_DATE_EPOCH is the commit's time, names are in a fixed order.
# Usage: scripts/release.sh [OUT_DIR]
set -uo pipefail
set -m # each step in a process group of its own, stopped whole on a signal
cd "$(dirname "$0")/.." || exit 1
out=$(realpath -m "${1:-build-release}")
fail() {
  echo "scripts/release.sh: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(farhaven VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
status=$(git status --porcelain) || fail "git status failed: is this a git work tree?"
if [ -n "$status" ]; then
  git status --short >&2
  fail "the work tree has changes (above): commit or stash them, so the release is HEAD"
fi
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) || fail "git log failed: no commit to release"
export SOURCE_DATE_EPOCH

# OUT_DIR is replaced whole: only an earlier release (or nothing) may be there.
if [ -e "$out" ] || [ -L "$out" ]; then
  [ -d "$out" ] && [ ! -L "$out" ] || fail "$out is not a folder"
  for file in "$out"/* "$out"/.[!.]*; do
    [ -e "$file" ] || [ -L "$file" ] || continue
    case $(basename "$file") in
    SHA256SUMS | farhaven*.deb | farhaven*.zip | farhaven*.tar.gz) ;;
    *) fail "$out holds $(basename "$file"), which no release wrote: remove it or name another folder" ;;
    esac
  done
fi

mkdir -p "$(dirname "$out")" || fail "cannot make $(dirname "$out")"
staging=$(mktemp -d "$out.partial.XXXXXX") || fail "cannot make a folder beside $out"
logs=$(mktemp -d) || fail "cannot make a folder for the logs"
child=""
cleanup() {
  rm -rf "$staging" "$logs"
}
# A signal stops the running step's whole group, then the release.
stopped() {
  trap - INT TERM HUP
  if [ -n "$child" ]; then
    kill -"$1" -- -"$child" 2>/dev/null
    wait "$child" 2>/dev/null
  fi
  cleanup
  echo "scripts/release.sh: stopped by SIG$1; $(basename "$out") is unchanged" >&2
  exit "$2"
}
trap cleanup EXIT
trap 'stopped INT 130' INT
trap 'stopped TERM 143' TERM
trap 'stopped HUP 129' HUP

# step NAME FUNCTION: runs one step with its output in a log; a failure
# shows the log's end and stops the release. A step's function checks each
# of its commands (`set -e` does not act inside it) and returns non-zero
# with a line of its own on the first that fails.
step() {
  local name=$1 code=0
  shift
  echo "== $name"
  local start=$SECONDS
  "$@" </dev/null >"$logs/$name.log" 2>&1 &
  child=$!
  wait "$child" || code=$?
  child=""
  if [ "$code" -ne 0 ]; then
    tail -n 25 "$logs/$name.log" >&2
    fail "stopped at \"$name\": it failed (exit $code; its last lines above); $(basename "$out") is unchanged"
  fi
  echo "   done in $((SECONDS - start)) s"
}

# says WHAT COMMAND...: runs the command; when it fails, says WHAT failed.
says() {
  local what=$1
  shift
  "$@" || {
    local code=$?
    echo "release: $what failed (exit $code)"
    return "$code"
  }
}

source_archive() {
  git archive --format=tar --prefix="farhaven-$version/" HEAD | gzip -9n >"$staging/farhaven-$version.tar.gz" ||
    { echo "release: git archive | gzip failed"; return 1; }
}
deb() {
  says "scripts/deb.sh" scripts/deb.sh "$staging"
}
deb_arm64() {
  says "scripts/deb.sh for arm64" scripts/deb.sh "$staging" arm64
}
native() {
  says "scripts/build.sh" scripts/build.sh build
}
windows_zip() {
  says "scripts/windows.sh" scripts/windows.sh build || return 1
  says "copying the zip" cp build-windows/dist/farhaven-windows-x86_64.zip \
    "$staging/farhaven-windows-$version-x86_64.zip"
}
web_archive() {
  says "scripts/web.sh" scripts/web.sh build || return 1
  [ -f build-web/dist/index.html ] || { echo "release: build-web/dist has no index.html"; return 1; }
  # The same bytes from the same site: names sorted, no owners, one time.
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --transform="s,^dist,farhaven-web-$version," -C build-web -cf - dist |
    gzip -9n >"$staging/farhaven-web-$version.tar.gz" ||
    { echo "release: tar | gzip of build-web/dist failed"; return 1; }
}
checksums() {
  (cd "$staging" && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS) ||
    { echo "release: sha256sum failed"; return 1; }
}

# In the foreground, at the terminal: sudo may ask for a password.
scripts/install-deps.sh play windows web package arm64 ||
  fail "scripts/install-deps.sh could not install what the release needs"
step source source_archive
step deb deb
step deb-arm64 deb_arm64
step native native
step windows windows_zip
step web web_archive
step checksums checksums

# The swap: the earlier release moves aside, the new one takes its name, and
# only then is the earlier one removed. No signal comes between the two moves.
chmod 755 "$staging" || fail "cannot set the permissions of $staging"
trap '' INT TERM HUP
earlier=""
if [ -e "$out" ]; then
  earlier=$(mktemp -u "$out.earlier.XXXXXX")
  mv -T "$out" "$earlier" || fail "cannot move the earlier release aside; $(basename "$out") is unchanged"
fi
if ! mv -T "$staging" "$out"; then
  [ -z "$earlier" ] || mv -T "$earlier" "$out" ||
    fail "cannot put the new release in place, nor the earlier back: it is in $earlier"
  fail "cannot put the new release in place; $(basename "$out") is unchanged"
fi
if [ -n "$earlier" ] && ! rm -rf "$earlier" 2>"$logs/earlier.log"; then
  echo "scripts/release.sh: the new release is in place, but the earlier one, now in $earlier," \
    "could not be removed ($(head -n 1 "$logs/earlier.log")): remove it by hand" >&2
fi
trap - INT TERM HUP
echo "The release is in $out:"
(cd "$out" && ls -l --block-size=K -- *)
