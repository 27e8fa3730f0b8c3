#!/usr/bin/env bash
# Tests the Windows build under Wine (scripts/run-tests.sh runs this too):
#  1. the Linux test binary runs every test through ctest, with each run of
#     the program going to build-windows/vellumix.exe under Wine at the
#     test's faked clock; this also runs the Linux build beside the Windows
#     one on the example station, and installs and runs the package
#     (dist/vellumix-VERSION-windows.zip) in a fresh station;
#  2. the Windows test binary runs every other test under Wine, in-process,
#     so that the Windows platform layer's own code is tested; the tests that
#     run the program were logged by step 1 and are left to it.
# The Linux test binary is taken from the build folder named as the first
# argument (built there if need be; build-windows-host by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
host=${1:-build-windows-host}
scripts/build-windows.sh
scripts/package-windows.sh
version=$(cat build-windows/vellumix-version.txt)

jobs=$(nproc 2>/dev/null || echo 2)
[ -f "$host/CMakeCache.txt" ] || cmake -S . -B "$host" -G Ninja >/dev/null
cmake --build "$host" -j "$jobs" --target vellumix_tests

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# A prefix of its own, made afresh, so that nothing left from an earlier run
# (or a user's own Wine setup) can change what the program finds.
export WINEPREFIX=$root/build-windows/wine-prefix
export WINEDEBUG=-all
# No .NET or HTML engine: the program needs neither, and making the prefix
# would otherwise offer to install them, in a window where there is a display.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The server must start on the real clock before any program runs under
# faketime: a server first started under faketime keeps the frozen clock and
# its clients hang. One left from an earlier run in this prefix is ended
# first; this one stays up for the whole run and is ended on the way out.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot --init >/dev/null 2>&1

log=$root/build-windows/tests-running-the-program.txt
rm -f "$log"
status=0

echo "== Step 1: the program's runs, vellumix.exe and vellumix-check.exe under Wine"
VELLUMIX_TEST_RUNNER=$wine VELLUMIX_TEST_EXE=$root/build-windows/vellumix.exe \
  VELLUMIX_TEST_CHECK_EXE=$root/build-windows/vellumix-check.exe VELLUMIX_TEST_SPAWN_LOG=$log \
  VELLUMIX_TEST_PACKAGE=$root/dist/vellumix-$version-windows.zip \
  ctest --test-dir "$host" -j "$jobs" --output-on-failure || status=1

echo "== Step 2: in-process tests, vellumix_tests.exe under Wine"
filter="*"
if [ -s "$log" ]; then filter="-$(sort -u "$log" | paste -sd: -)"; fi
# The test binary links the encoder library, which lies in the build root.
WINEPATH="Z:${root//\//\\}\\build-windows" \
  "$wine" build-windows/tests/vellumix_tests.exe --gtest_brief=1 "--gtest_filter=$filter" || status=1

if [ "$status" -eq 0 ]; then echo "Windows build: all tests passed"; else echo "Windows build: FAILURES (see above)"; fi
exit "$status"
