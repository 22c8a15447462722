#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given time, one job
# at a time and at the lowest priority.
#   fuzz/run.sh SECONDS [TARGET...]     targets: level json png tape settings pads wav (default: all)
# FUZZ_TIMEOUT (default 1) is the wall-clock limit per input in seconds: on a
# loaded machine a niced fuzzer can wait longer than that for the CPU.
# New inputs go to build-fuzz/corpus/TARGET (seeded from fuzz/corpus/TARGET);
# findings go to build-fuzz/findings/. Merge worthwhile ones into fuzz/corpus/
# with: build-fuzz/fuzz_TARGET -merge=1 fuzz/corpus/TARGET build-fuzz/corpus/TARGET
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(level json png tape settings pads wav)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
      -DVORN_FUZZ=ON -DVORN_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

mkdir -p build-fuzz/findings
status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t: ${seconds}s"
  # 1 s and 256 MiB per input are the game's own bounds for any hostile file;
  # the RSS limit leaves room for the sanitizers' shadow memory and quarantine.
  if ! nice -n 19 "build-fuzz/fuzz_$t" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
      -dict=fuzz/vorn.dict -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1}" -malloc_limit_mb=256 -rss_limit_mb=1024 \
      -artifact_prefix="build-fuzz/findings/$t-" -print_final_stats=1 >"build-fuzz/$t.log" 2>&1; then
    status=1
  fi
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|artifact_prefix)' \
    "build-fuzz/$t.log" || true
done
exit $status
