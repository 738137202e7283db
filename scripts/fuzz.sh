#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzz.cpp) with clang, ASan and UBSan,
# and runs each for SECONDS (default 60). Corpora are kept in the build folder
# (FUZZ_BUILD_DIR, default build-fuzz) and seeded with files farhaven-pack makes.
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

status=0
for t in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$t
  mkdir -p "$corpus"
  echo "== $t: ${seconds}s"
  if ! "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/fuzz-corpus/$t-" "$corpus" "$seeds/packed"; then
    echo "== $t FAILED"
    status=1
  fi
done
exit $status
