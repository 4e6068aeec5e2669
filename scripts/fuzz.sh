#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a bounded time.
#   scripts/fuzz.sh            10 seconds per target (what the test command runs)
#   scripts/fuzz.sh 600        ten minutes per target (before a release, or after a parser changed)
# Seeds come from fuzz/corpus/<target>; what a run finds stays in build-fuzz/corpus/<target>
# and is reused by the next run. A crash leaves its input in build-fuzz/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
targets=(fuzz_numbers fuzz_date fuzz_open fuzz_bills fuzz_qif fuzz_ofx fuzz_homebank fuzz_gnucash fuzz_otherledgers fuzz_phone)
[ -f build-fuzz/CMakeCache.txt ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVA_FUZZ=ON -DKESTRAVA_TESTS=OFF -DKESTRAVA_BENCH=OFF -DKESTRAVA_PROGRAM=OFF
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  log=build-fuzz/$target.log
  status=0
  (cd build-fuzz && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    "./fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=65536 -print_final_stats=1 \
      "corpus/$target" "../fuzz/corpus/$target") >"$log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$target failed (exit $status); its log is $log"
    exit 1
  fi
done
