#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64: vellumix.exe,
# vellumix-check.exe and QUAIL7PL.DLL side by side in build-windows/, and
# the test binary build-windows/tests/vellumix_tests.exe (GoogleTest built
# from its sources).
# Pass -DVELLUMIX_TESTS=OFF to build the program alone.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake "$@" >/dev/null
cmake --build build-windows -j "$jobs"
echo "Built: build-windows/vellumix.exe build-windows/vellumix-check.exe build-windows/QUAIL7PL.DLL"
