#!/usr/bin/env bash
# Builds the libFuzzer targets (Clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in build-fuzz and runs each for SECONDS from its seed corpus.
#   scripts/fuzz.sh SECONDS [TARGET...]     (targets: tests/fuzz/*_fuzz.cc)
# The committed corpus only seeds the run: each target works in a scratch
# copy under build-fuzz/work, so new inputs join the corpus only when copied
# there on purpose. Crashing inputs are kept in build-fuzz/crashes/TARGET/.
# FUZZ_JOBS=2 runs two targets at a time; FUZZ_NICE sets their niceness.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift

scripts/install-deps.sh fuzz

build=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUMIX_FUZZ=ON -DVELLUMIX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*_fuzz.cc; do targets+=("$(basename "$source" .cc)"); done
fi

# The longest input worth trying, per target: the encoder takes a whole
# one-part file, the template copy several files, the rest a few lines.
max_len() {
  case "$1" in
    sevenplus_code_fuzz) echo 32768 ;;
    template_copy_fuzz | library_logs_fuzz | message_fuzz) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

# Runs one target; its log goes to build-fuzz/logs/TARGET.log.
run_target() {
  local target=$1
  local binary="$build/fuzz/$target"
  local seeds="tests/fuzz/corpus/$target"
  local work="$build/work/$target"
  local crashes="$build/crashes/$target"
  local log="$build/logs/$target.log"
  [ -x "$binary" ] || { echo "$target: no such fuzz target (is it listed in tests/fuzz/CMakeLists.txt?)" >&2; return 1; }
  rm -rf "$work"
  mkdir -p "$work" "$crashes" "$build/logs"
  [ -d "$seeds" ] && cp -R "$seeds/." "$work/"
  local status=0
  nice -n "${FUZZ_NICE:-10}" "$binary" "$work" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" >"$log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    echo "$target: FAILED after ${runs:-?} runs (exit $status); input in $crashes/, log in $log" >&2
    grep -m 5 -E 'ERROR|invariant broken|SUMMARY' "$log" >&2 || true
    return 1
  fi
  echo "$target: ${runs:-?} runs in ${seconds}s, no finding"
}

failed=0
parallel=${FUZZ_JOBS:-1}
pids=()
names=()
wait_one() {
  if ! wait "${pids[0]}"; then failed=1; fi
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
}
for target in "${targets[@]}"; do
  [ ${#pids[@]} -lt "$parallel" ] || wait_one
  run_target "$target" &
  pids+=($!)
  names+=("$target")
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

if [ "$failed" -ne 0 ]; then
  echo "fuzzing failed: crashing inputs are in $build/crashes/" >&2
  exit 1
fi
