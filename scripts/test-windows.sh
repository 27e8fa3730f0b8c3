#!/usr/bin/env bash
# Tests the Windows build under Wine (scripts/run-tests.sh runs this too):
#  0. the Windows programs hold no test seam (nm, through ctest in the
#     Windows build folder);
#  1. the Linux test binary runs every test through ctest, with each run of
#     the program going to build-windows/vellumix.exe under Wine at the
#     test's faked clock; this also runs the Linux build beside the Windows
#     one on the example station, and installs and runs the package
#     (dist/vellumix-VERSION-windows.zip) in a fresh station;
#  2. the Windows test binary runs every other test under Wine, in-process,
#     so that the Windows platform layer's own code is tested; the tests that
#     run the program were logged by step 1 and are left to it;
#  3. the console tests of step 2 again (the console's letters, a pipe in
#     the console's code page), on a terminal, where Wine gives the test
#     binary a console.
#   scripts/test-windows.sh [--no-build] [HOST_BUILD]
# The Windows build and package are made first (scripts/build-windows.sh,
# scripts/package-windows.sh), unless --no-build says that they were just
# made. The Linux test binary is taken from the build folder HOST_BUILD
# (built there if need be; build-windows-host by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_first=true
if [ "${1:-}" = --no-build ]; then
  build_first=false
  shift
fi
host=${1:-build-windows-host}
scripts/install-deps.sh wine
if $build_first; then
  scripts/build-windows.sh
  scripts/package-windows.sh
fi
version=$(cat build-windows/vellumix-version.txt)
package=$root/dist/vellumix-$version-windows.zip
for made in build-windows/vellumix.exe build-windows/vellumix-check.exe build-windows/tests/vellumix_tests.exe \
  build-windows/tests/hold_file.exe build-windows/tests/start_with_line.exe build-windows/tests/other_version.exe \
  "$package"; do
  [ -f "$made" ] || { echo "missing $made: run scripts/test-windows.sh without --no-build" >&2; exit 1; }
done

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

echo "== Step 0: no test seam in vellumix.exe and vellumix-check.exe"
ctest --test-dir build-windows --output-on-failure || status=1

echo "== Step 1: the program's runs, vellumix.exe and vellumix-check.exe under Wine"
VELLUMIX_TEST_RUNNER=$wine VELLUMIX_TEST_EXE=$root/build-windows/vellumix.exe \
  VELLUMIX_TEST_HOLD_EXE=$root/build-windows/tests/hold_file.exe \
  VELLUMIX_TEST_LAUNCH_EXE=$root/build-windows/tests/start_with_line.exe \
  VELLUMIX_TEST_OTHER_VERSION_EXE=$root/build-windows/tests/other_version.exe \
  VELLUMIX_TEST_CHECK_EXE=$root/build-windows/vellumix-check.exe VELLUMIX_TEST_SPAWN_LOG=$log \
  VELLUMIX_TEST_PACKAGE=$package \
  ctest --test-dir "$host" -j "$jobs" --output-on-failure || status=1

echo "== Step 2: in-process tests, vellumix_tests.exe under Wine"
filter="*"
if [ -s "$log" ]; then filter="-$(sort -u "$log" | paste -sd: -)"; fi
# The test binary links the encoder library, which lies in the build root.
WINEPATH="Z:${root//\//\\}\\build-windows" \
  "$wine" build-windows/tests/vellumix_tests.exe --gtest_brief=1 "--gtest_filter=$filter" || status=1

echo "== Step 3: vellumix-check's letters in a console and a pipe, vellumix_tests.exe under Wine on a terminal"
# Wine gives a program a console only when it starts on a terminal, which
# script(1) provides; the test fails rather than skips without one.
WINEPATH="Z:${root//\//\\}\\build-windows" VELLUMIX_TEST_CONSOLE=1 \
  script -qec "'$wine' build-windows/tests/vellumix_tests.exe --gtest_brief=1 --gtest_filter=Platform.StandardText*" \
  /dev/null >build-windows/console-test.txt || { status=1; echo "the console test failed: build-windows/console-test.txt"; }

if [ "$status" -eq 0 ]; then echo "Windows build: all tests passed"; else echo "Windows build: FAILURES (see above)"; fi
exit "$status"
