#!/usr/bin/env bash
# Builds the package an operator installs on Windows:
# dist/vellumix-VERSION-windows.zip, holding the folder vellumix-VERSION with
# vellumix.exe, vellumix-check.exe, QUAIL7PL.DLL, a starter VELLUMIX.INI,
# the guide INSTALL.TXT and template\: the example station's templates and
# fragments, with packaging/windows/template laid over them, whose files
# link no pictures, so that a fresh station's pages are whole everywhere. VERSION is the one set in
# project() in CMakeLists.txt; the build writes it to vellumix-version.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh windows

build=build-windows
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target vellumix vellumix-check quail7pl
version=$(cat "$build/vellumix-version.txt")
name=vellumix-$version

stage=$build/package
rm -rf "$stage"
mkdir -p "$stage/$name/template"
cp "$build/vellumix.exe" "$build/vellumix-check.exe" "$build/QUAIL7PL.DLL" "$stage/$name/"
# The operator needs no debugging symbols; the version resource stays.
x86_64-w64-mingw32-strip --strip-unneeded "$stage/$name/vellumix.exe" "$stage/$name/vellumix-check.exe" \
  "$stage/$name/QUAIL7PL.DLL"
cp examples/station/template/* "$stage/$name/template/"
cp packaging/windows/template/* "$stage/$name/template/"
# Texts for Windows editors: CR LF line ends, ANSI (Windows-1252) as the
# guide tells the operator to keep them, and the guide names its version.
for text in INSTALL.TXT VELLUMIX.INI; do
  sed -e "s/@VERSION@/$version/g" -e 's/\r$//' -e 's/$/\r/' "packaging/windows/$text" |
    iconv -f UTF-8 -t WINDOWS-1252 >"$stage/$name/$text"
done

mkdir -p dist
zip=dist/$name-windows.zip
rm -f "$zip"
(cd "$stage" && zip -q -X -r "$root/$zip" "$name")
echo "Package: $zip"
