#!/usr/bin/env bash
# Installs what is missing, builds and runs every test suite: the plain build, the same suites
# under the sanitizers, and the fuzz targets for a short while. Each phase's time (wall clock,
# and the processor time of all its processes) is printed as it ends and again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The processor time (user + system, seconds) of this shell's finished child processes, into
# the variable cpu_now (`times` must run in this shell, not in a subshell of $(...)).
times_file=$(mktemp)
children_cpu() {
  times >"$times_file"
  cpu_now=$(tail -n 1 "$times_file" | awk '{
    total = 0
    for (i = 1; i <= 2; ++i) { split($i, part, "m"); total += part[1] * 60 + part[2] }
    printf "%.1f", total }')
}

phases=()
phase_summary() {
  rm -f "$times_file"
  [ ${#phases[@]} -eq 0 ] && return
  echo "== time by phase (wall, processor) on $jobs cores"
  printf '   %s\n' "${phases[@]}"
}
trap phase_summary EXIT

# phase NAME COMMAND...: runs the command as one phase of the test command.
phase() {
  local name=$1 start cpu_start wall cpu
  shift
  start=$(date +%s.%N)
  children_cpu
  cpu_start=$cpu_now
  echo "== $name"
  "$@"
  children_cpu
  wall=$(echo "$(date +%s.%N) $start" | awk '{ printf "%.0f", $1 - $2 }')
  cpu=$(echo "$cpu_now $cpu_start" | awk '{ printf "%.0f", $1 - $2 }')
  phases+=("$(printf '%-16s %5d s  %6d s' "$name" "$wall" "$cpu")")
  echo "== $name: ${wall} s wall, ${cpu} s processor"
}

# Twice as many suites as cores at a time: many of them wait on timers and the disk for part of
# their run.
suites() {
  (cd "$1" && QT_QPA_PLATFORM=offscreen "${@:2}" ctest --output-on-failure -j"$((2 * jobs))")
}

phase install scripts/install-deps.sh
phase build scripts/build.sh
phase tests suites build env

# Every suite again with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer. The
# tree holds the libraries and the suites only: no program, package or benchmarks.
phase "sanitizer build" bash -c "cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRAVA_SANITIZE=ON -DKESTRAVA_BENCH=OFF -DKESTRAVA_PROGRAM=OFF >/dev/null && cmake --build build-asan -j$jobs"
phase "sanitizer tests" suites build-asan env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The number and date texts, the bill readers and the opening of a database file meet
# machine-made inputs; the README tells how to fuzz for longer.
phase fuzz scripts/fuzz.sh 10
