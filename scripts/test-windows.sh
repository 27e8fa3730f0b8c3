#!/usr/bin/env bash
# Tests the Windows build under Wine, in two steps:
#  1. the Linux test binary runs every test, with each run of the program
#     going to build-windows/vellumix.exe under Wine at the test's faked clock;
#  2. the Windows test binary runs every other test under Wine, in-process,
#     so that the Windows platform layer's own code is tested; the tests that
#     run the program were logged by step 1 and are left to it.
# Not part of .ci/run: Wine's first start and the second build take long.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/build-windows.sh
scripts/install-deps.sh
if [ ! -x /usr/lib/wine/wine64 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq wine64 >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-windows-host -G Ninja >/dev/null
cmake --build build-windows-host -j "$jobs" --target vellumix_tests

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX=$root/build-windows/wine-prefix
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# The server must start on the real clock before any program runs under
# faketime: a server first started under faketime keeps the frozen clock and
# its clients hang. It stays for the whole run and is ended at the end; one
# left from an earlier run of this script is ended first.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot --init >/dev/null 2>&1

log=$root/build-windows/tests-running-the-program.txt
rm -f "$log"
status=0

echo "== Step 1: the program's runs, vellumix.exe and vellumix-check.exe under Wine"
VELLUMIX_TEST_RUNNER=$wine VELLUMIX_TEST_EXE=$root/build-windows/vellumix.exe \
  VELLUMIX_TEST_CHECK_EXE=$root/build-windows/vellumix-check.exe VELLUMIX_TEST_SPAWN_LOG=$log \
  build-windows-host/tests/vellumix_tests --gtest_brief=1 || status=1

echo "== Step 2: in-process tests, vellumix_tests.exe under Wine"
filter="*"
if [ -s "$log" ]; then filter="-$(sort -u "$log" | paste -sd: -)"; fi
# The test binary links the encoder library, which lies in the build root.
WINEPATH="Z:${root//\//\\}\\build-windows" \
  "$wine" build-windows/tests/vellumix_tests.exe --gtest_brief=1 "--gtest_filter=$filter" || status=1

if [ "$status" -eq 0 ]; then echo "Windows build: all tests passed"; else echo "Windows build: FAILURES (see above)"; fi
exit "$status"
