#!/usr/bin/env bash
# Rewrites the golden frame and sound hashes in tests/golden/ from the current
# build, after a change to the content, the music or the code that is meant to
# show in the pictures or the sound. Review the change with `git diff --stat`
# and commit the lists with it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/build.sh "$dir"
FARHAVEN_UPDATE_GOLDEN=1 "$dir/tests/farhaven_tests" --gtest_filter='Golden.RunWith*' --gtest_brief=1
git --no-pager diff --stat -- tests/golden
