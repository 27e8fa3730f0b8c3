#!/usr/bin/env bash
# Installs, where missing, the Debian packages that a command needs:
#   scripts/install-deps.sh WHAT...
#     example   build the program and run it on the example station
#               (scripts/run-example.sh): a compiler, CMake and Ninja
#     linux     the Linux build with its tests and benchmarks
#               (scripts/run-tests.sh --quick): also GoogleTest, Google
#               Benchmark and faketime
#     windows   the Windows cross-build and its package (scripts/build-windows.sh,
#               scripts/package-windows.sh): MinGW-w64, GoogleTest's sources, zip
#     wine      the Windows tests (scripts/test-windows.sh): linux and windows,
#               and Wine and unzip
#     fuzz      the libFuzzer targets (scripts/fuzz.sh): Clang and its runtime
#     all       everything (scripts/run-tests.sh); also what no WHAT means
set -euo pipefail

[ $# -gt 0 ] || set -- all

need=()
want_command() { command -v "$1" >/dev/null || need+=("$2"); }
want_file() { [ -e "$1" ] || need+=("$2"); }

example() {
  want_command cmake cmake
  want_command g++ g++
  want_command ninja ninja-build
}
linux() {
  example
  want_file /usr/include/gtest/gtest.h libgtest-dev
  want_file /usr/include/benchmark/benchmark.h libbenchmark-dev
  want_command faketime faketime
}
windows() {
  want_command cmake cmake
  want_command ninja ninja-build
  want_command x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
  want_file /usr/src/googletest/CMakeLists.txt googletest
  want_command zip zip
}
wine() {
  linux
  windows
  want_file /usr/lib/wine/wine64 wine64
  want_command unzip unzip
}
fuzz() {
  want_command cmake cmake
  want_command ninja ninja-build
  want_command clang clang
  want_command clang++ clang
  # libFuzzer's runtime; clang names the bare file when it has none.
  local runtime=""
  command -v clang >/dev/null && runtime=$(clang -print-file-name="libclang_rt.fuzzer-$(uname -m).a" 2>/dev/null)
  [ -n "$runtime" ] && [ -f "$runtime" ] || need+=(libclang-rt-14-dev)
}

for what in "$@"; do
  case "$what" in
    example | linux | windows | wine | fuzz) "$what" ;;
    all) wine; fuzz ;;
    *)
      echo "usage: scripts/install-deps.sh [example|linux|windows|wine|fuzz|all]..." >&2
      exit 2
      ;;
  esac
done

if [ ${#need[@]} -gt 0 ]; then
  # Each package once, in the order first asked for.
  mapfile -t need < <(printf '%s\n' "${need[@]}" | awk '!seen[$0]++')
  echo "Installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
