#!/usr/bin/env bash
# Builds Vellumix and runs it, as the host would, on each outgoing message
# of a scratch copy of the example station in examples/station. The program
# is built without its tests in a folder of its own, build-example/, so that
# this needs only a compiler, CMake and Ninja.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh example

cmake -S . -B build-example -G Ninja -DVELLUMIX_TESTS=OFF >/dev/null
cmake --build build-example -j "$(nproc 2>/dev/null || echo 2)" --target vellumix quail7pl

station=$(mktemp -d "${TMPDIR:-/tmp}/vellumix-station.XXXXXX")
cp -R examples/station/. "$station/"
# The public file tree lies inside the scratch station.
sed -i "s|^PUB_DIR=.*|PUB_DIR=$station/pub\r|" "$station/packet.ini"

for message in "$station"/mail/m*.msg; do
  ./build-example/vellumix "$message"
done

echo "Example station: $station"
echo
echo "Pages (the messages the host now sends):"
for message in "$station"/mail/m*.msg; do
  if grep -qi "<html>" "$message"; then echo "  $message"; else echo "  $message (not converted)"; fi
done
echo
# Shows the head of each mail file, 7plus code bytes shown as dots.
show_mail() {
  for file in "$1"/*; do
    [ -f "$file" ] || continue
    echo "  $file"
    head -n "$2" "$file" | tr -d '\r' | LC_ALL=C tr -c '[:print:]\n' '.' | cut -c1-78 | sed 's/^/  | /'
  done
}
echo "Reports to the operator (mail/receive):"
show_mail "$station/mail/receive" 9
echo
echo "Queued messages (mail/send):"
show_mail "$station/mail/send" 9
echo
echo "Picture library log ($station/htmlib.log):"
sed 's/\r$//; s/^/  /' "$station/htmlib.log"
echo
# A browser wants an .htm name to show a page; the copies sit beside the
# messages so that the pages' ../htmlib links work.
for message in "$station"/mail/m*.msg; do
  if grep -qi "<html>" "$message"; then cp "$message" "${message%.msg}.htm"; fi
done
echo "Open $station/mail/m0001.htm in a browser to see a page."
