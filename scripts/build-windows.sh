#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64: vellumix.exe,
# vellumix-check.exe and QUAIL7PL.DLL side by side in build-windows/, and
# the test binary build-windows/tests/vellumix_tests.exe (GoogleTest built
# from its sources).
# Pass -DVELLUMIX_TESTS=OFF to build the program alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake "$@" >/dev/null
cmake --build build-windows -j "$jobs"
echo "Built: build-windows/vellumix.exe build-windows/vellumix-check.exe build-windows/QUAIL7PL.DLL"
