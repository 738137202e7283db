#!/usr/bin/env bash
# scripts/release.sh refuses a work tree with changes and an output folder
# that holds other files; a step that fails stops the release with its
# reason, and Ctrl-C stops it with 130, both leaving the output folder as it
# was; a release that succeeds takes the earlier one's place whole, and two of
# one commit are the same bytes.
# In a clone of HEAD: first the package's version is made to disagree with
# the project's, so that the package step fails at once; then the build
# scripts are replaced by quick fakes, told by FAKE_FAIL which to fail and by
# FAKE_HOLD which to hold (until it is killed) once it has said so on a FIFO.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "release-test: $*" >&2
  exit 1
}
git clone -q . "$work/clone"
cd "$work/clone"
git config user.email release-test@harvane.invalid
git config user.name release-test
# An earlier release, which a failed one must leave as it was; outside the
# clone, whose work tree must stay clean.
out=$work/out
mkdir -p "$out" && echo kept >"$out/SHA256SUMS"

# expect_refusal REASON: the release fails, says REASON, leaves out/ alone.
expect_refusal() {
  local code=0
  scripts/release.sh "$out" >"$work/stdout" 2>"$work/stderr" || code=$?
  [ "$code" -ne 0 ] || fail "the release succeeded"
  grep -qF "$1" "$work/stderr" || {
    cat "$work/stderr" >&2
    fail "the release's error does not say \"$1\""
  }
  if [ "$(ls "$out")" != SHA256SUMS ] || [ "$(cat "$out/SHA256SUMS")" != kept ]; then
    fail "the earlier release was changed"
  fi
  [ -z "$(find "$work" -maxdepth 1 -name 'out.partial.*')" ] || fail "a partial folder was left"
}

echo changed >>README.md
expect_refusal "the work tree has changes"
git checkout -q README.md

# A folder that holds anything else is not replaced.
mkdir -p "$work/other" && echo mine >"$work/other/notes.txt"
code=0
scripts/release.sh "$work/other" >/dev/null 2>"$work/stderr" || code=$?
if [ "$code" -eq 0 ] || ! grep -qF "holds notes.txt, which no release wrote" "$work/stderr" ||
  [ "$(cat "$work/other/notes.txt")" != mine ]; then
  fail "the release did not refuse a folder of other files"
fi

sed -i '1s/([^)]*)/(9.9.9-1)/' debian/changelog
git commit -qam "A package version that disagrees"
expect_refusal 'stopped at "deb"'
grep -qF "debian/changelog is at 9.9.9-1" "$work/stderr" || fail "the step's reason is not shown"
if ! grep -q "== source" "$work/stdout" || grep -q "== native" "$work/stdout"; then
  fail "the release did not stop at the first failing step"
fi
git checkout -q HEAD~1 -- debian/changelog
git commit -qam "The package's version as it was"

# The fakes: each makes what its script makes, in a moment.
fake() {
  cat >"scripts/$1" <<EOF
#!/usr/bin/env bash
set -euo pipefail
if [ "\${FAKE_HOLD:-}" = "$1" ]; then
  echo ready >"\$FAKE_FIFO"
  exec sleep 3600 # until the release stops it
fi
if [ "\${FAKE_FAIL:-}" = "$1" ]; then
  echo "$1: the tool it needs is missing" >&2
  exit 1
fi
$2
EOF
}
fake install-deps.sh ":"
fake deb.sh 'echo package >"$1/farhaven_0-1_amd64.deb"'
fake build.sh ":"
fake windows.sh 'mkdir -p build-windows/dist && echo programs >build-windows/dist/farhaven-windows-x86_64.zip'
fake web.sh 'mkdir -p build-web/dist && echo site >build-web/dist/index.html'
git commit -qam "Quick fakes of the build scripts"
# A site from an earlier build, which a failed web step must not ship.
mkdir -p build-web/dist && echo stale >build-web/dist/index.html

# The web step fails, after all the others but the checksums worked.
FAKE_FAIL=web.sh expect_refusal 'stopped at "web"'
grep -qF "web.sh: the tool it needs is missing" "$work/stderr" || fail "the web step's reason is not shown"

# Ctrl-C (SIGINT to the release's process group, as a terminal sends it)
# while the package is made: exit 130, the step stopped, out/ as it was.
mkfifo "$work/fifo"
set -m
FAKE_HOLD=deb.sh FAKE_FIFO=$work/fifo scripts/release.sh "$out" >"$work/stdout" 2>"$work/stderr" &
release=$!
set +m
read -r _ <"$work/fifo"
held=$(pgrep -f "^sleep 3600$" | head -n 1)
kill -INT -- -"$release"
code=0
wait "$release" || code=$?
[ "$code" -eq 130 ] || { cat "$work/stderr" >&2; fail "Ctrl-C gave exit code $code, not 130"; }
if [ "$(ls "$out")" != SHA256SUMS ] || [ "$(cat "$out/SHA256SUMS")" != kept ]; then
  fail "Ctrl-C changed the earlier release"
fi
[ -z "$(find "$work" -maxdepth 1 -name 'out.*')" ] || fail "Ctrl-C left a partial folder"
[ -n "$held" ] && ! kill -0 "$held" 2>/dev/null || fail "Ctrl-C left the step running"

# A release that succeeds replaces the earlier one whole; a second of the
# same commit is the same bytes.
scripts/release.sh "$out" >"$work/stdout" 2>"$work/stderr" || {
  cat "$work/stderr" >&2
  fail "the release failed"
}
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the release"
zcat "$out"/farhaven-web-*.tar.gz | tar -xOf - --wildcards '*/index.html' | grep -qx site ||
  fail "the site in the release is not the one just built"
cp "$out/SHA256SUMS" "$work/first"
scripts/release.sh "$out" >"$work/stdout" 2>"$work/stderr" || fail "the second release failed"
cmp -s "$work/first" "$out/SHA256SUMS" || fail "two releases of one commit differ"
[ -z "$(find "$work" -maxdepth 1 -name 'out.*')" ] || fail "a release left a folder beside out/"

# An earlier release that cannot be removed (as root, on a file system that
# takes the immutable flag): the new one is in place, and a line says where
# the earlier one is.
if [ "$(id -u)" -eq 0 ] && chattr +i "$out/SHA256SUMS" 2>/dev/null; then
  code=0
  scripts/release.sh "$out" >"$work/stdout" 2>"$work/stderr" || code=$?
  earlier=$(find "$work" -maxdepth 1 -name 'out.earlier.*')
  [ -z "$earlier" ] || chattr -i "$earlier/SHA256SUMS"
  [ "$code" -eq 0 ] || {
    cat "$work/stderr" >&2
    fail "the release failed over an earlier one it cannot remove"
  }
  grep -qF "could not be removed" "$work/stderr" || fail "no line says the earlier release is left"
  (cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "the new release is not whole"
  rm -rf "$earlier"
else
  echo "release-test: skipped an earlier release that cannot be removed (not root, or no chattr here)"
fi
echo "release-test: the release refuses and stops as it should"
