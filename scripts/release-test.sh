#!/usr/bin/env bash
# scripts/release.sh refuses a work tree with changes and an output folder
# that holds other files, and a step that fails stops the release with its
# reason and leaves the output folder as it was.
# Both in a clone of HEAD, where the package's version is made to disagree
# with the project's, so that the package step fails at once.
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
echo "release-test: the release refuses and stops as it should"
