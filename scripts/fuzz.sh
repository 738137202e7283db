#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzz.cpp) with clang, ASan and UBSan,
# and runs them side by side, each for SECONDS (default 60), or until it has
# made the number of executions that FUZZ_RUNS gives it ("decoder_fuzz=3000000
# encoder_fuzz=150000 ...") if that comes first. Corpora are kept in the build
# folder (FUZZ_BUILD_DIR, default build-fuzz) and seeded with files
# farhaven-pack makes. Prints each target's executions and fails on any finding.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-2}

cmake -S "$root" -B "$build" -G Ninja -DFARHAVEN_FUZZ=ON -DFARHAVEN_SDL=OFF -DFARHAVEN_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=()
for src in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" -j"$jobs" --target farhaven-pack "${targets[@]}"

# Seeds: a packed file and a small linked image.
seeds=$build/fuzz-seeds
rm -rf "$seeds" && mkdir -p "$seeds/in" "$seeds/packed"
printf 'abcabcabcabc the flag waves the flag waves\r\n' >"$seeds/in/TEXT.TXT"
head -c 600 /dev/zero >"$seeds/in/ZEROS.DAT"
seq 1 200 >"$seeds/in/NUMBERS.TXT"
printf 'not a program' >"$seeds/exe"
"$build/farhaven-pack" pack -o "$seeds/packed" "$seeds"/in/*
"$build/farhaven-pack" link "$seeds/exe" -o "$seeds/packed/linked.img" "$seeds"/in/*

# The -max_len option for a target whose inputs are cut to a size of its own.
max_len_of() {
  case $1 in
  encoder_fuzz) echo "-max_len=160" ;;
  esac
}

# The -runs option for a target: its executions from FUZZ_RUNS, else none.
runs_of() {
  local t
  for t in ${FUZZ_RUNS:-}; do
    if [ "${t%%=*}" = "$1" ]; then
      echo "-runs=${t#*=}"
      return
    fi
  done
}

pids=()
start=$SECONDS
for t in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$t
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  "$build/fuzz/$t" -max_total_time="$seconds" $(runs_of "$t") $(max_len_of "$t") -timeout=20 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-corpus/$t-" "$corpus" "$seeds/packed" \
    >"$build/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  code=0
  wait "${pids[$i]}" || code=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/$t.log")
  if [ "$code" = 0 ]; then
    echo "== $t: ${runs:-?} executions (${rate:-?} a second), no finding"
  else
    echo "== $t FAILED (exit $code):"
    tail -n 60 "$build/$t.log"
    status=1
  fi
done
echo "== fuzzers: $((SECONDS - start)) s"
exit $status
