#!/usr/bin/env bash
# Builds and runs every test:
#  1. the Linux build, as built for use;
#  2. the Linux build under AddressSanitizer and UndefinedBehaviorSanitizer;
#  3. the encoder library configured and tested on its own (quail7pl/);
#  4. the Windows build (MinGW-w64) and its package, dist/vellumix-*-windows.zip;
#  5. the Windows tests under Wine (scripts/test-windows.sh) on that build and
#     package: the program's runs with vellumix.exe, the Linux and Windows
#     builds compared on the example station, the package installed and run,
#     and the Windows test binary;
#  6. each fuzz target for 10 s.
# Says how long each phase took.
#   scripts/run-tests.sh           everything, as CI runs it
#   scripts/run-tests.sh --quick   phase 1 alone, for a developer's loop
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
case "${1:-}" in
  "") ;;
  --quick) quick=true ;;
  *)
    echo "usage: scripts/run-tests.sh [--quick]" >&2
    exit 2
    ;;
esac
if $quick; then scripts/install-deps.sh linux; else scripts/install-deps.sh all; fi

jobs=$(nproc 2>/dev/null || echo 2)
timings=()
phase_name=""
phase_start=0
begin_phase() {
  echo
  echo "=== $1"
  phase_name=$1
  phase_start=$SECONDS
}
end_phase() {
  local took=$((SECONDS - phase_start))
  timings+=("$(printf '%4dm%02ds  %s%s' $((took / 60)) $((took % 60)) "$phase_name" "${1:-}")")
  phase_name=""
}
report_timings() {
  [ -z "$phase_name" ] || end_phase " (stopped here)"
  echo
  echo "Time taken by each phase:"
  printf '  %s\n' "${timings[@]}"
}
trap report_timings EXIT

begin_phase "Linux build and tests"
cmake -S . -B build -G Ninja -DVELLUMIX_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
end_phase

if $quick; then exit 0; fi

begin_phase "Linux build and tests under AddressSanitizer + UBSan"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLUMIX_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure
end_phase

# quail7pl/CMakeLists.txt offers the encoder as a project of its own: this
# keeps that offer true.
begin_phase "Encoder library on its own"
cmake -S quail7pl -B build-encoder -G Ninja -DQUAIL7PL_STANDALONE_TESTS=ON >/dev/null
cmake --build build-encoder -j "$jobs"
ctest --test-dir build-encoder -j "$jobs" --output-on-failure
end_phase

# Built and packaged once here; the Wine phase tests what this made.
begin_phase "Windows build (MinGW-w64) and package"
scripts/build-windows.sh
scripts/package-windows.sh
end_phase

begin_phase "Windows tests under Wine"
scripts/test-windows.sh --no-build build
end_phase

# Every fuzz target briefly from its seed corpus (scripts/fuzz.sh runs them
# longer): a crash or a broken invariant fails the run.
begin_phase "Fuzz targets, 10 s each"
scripts/fuzz.sh 10
end_phase
