#!/usr/bin/env bash
# Runs the whole intro headless under valgrind's memcheck, without and with
# sound, and two of its failure paths. Any memory error, any block lost and any
# block still reachable at exit fails the run: the program's exit releases
# everything it took. Uses the renderer in build/ (or the build folder given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'no directory here' >"$work/plain.bin"

status=0
# run NAME EXPECTED-EXIT-CODE OPTIONS...
run() {
  local name=$1 expected=$2
  shift 2
  local log=$work/$name.log code=0 start=$SECONDS
  (cd "$work" && valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all --error-exitcode=99 --log-file="$log" \
    "$build/farhaven-render" "$@" >"$work/$name.out") || code=$?
  local errors inuse
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9,]*\) errors.*/\1/p' "$log")
  inuse=$(sed -n 's/.*in use at exit: \(.*\)$/\1/p' "$log")
  echo "== valgrind $name ($*): exit $code, $errors errors, in use at exit: $inuse ($((SECONDS - start)) s)"
  if [ "$code" != "$expected" ] || [ "$errors" != 0 ] || [ "$inuse" != "0 bytes in 0 blocks" ]; then
    echo "== valgrind $name FAILED (expected exit $expected):"
    cat "$log"
    status=1
  fi
}

run no-sound 0 --no-sound --key 700
run sound 0
run missing-file 1 --no-sound --assets plain.bin
run small-memory 0 --no-sound --memory 63999
exit $status
