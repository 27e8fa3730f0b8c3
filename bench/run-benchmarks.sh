#!/usr/bin/env bash
# Whole runs of an optimised vellumix, each beside its floor, on scratch
# stations made here: prints each ratio (median of several runs) with its
# goal, the CPU time of each side beside its wall time (on a fast disk the
# CPU is the floor), and the resident memory of a 10 MB message. Messages
# come in two shapes: long plain lines, and short lines dense with markup,
# entities and quotes; the dense one is also set beside a naive C loop that
# escapes its bytes one by one (bench/naive_escape.c).
#
#   bench/run-benchmarks.sh              # builds build-release/ and measures
#   VELLUMIX=path/to/vellumix bench/run-benchmarks.sh   # measures that program
#   BEFORE=path/to/old/vellumix bench/run-benchmarks.sh # and an older one
#                                        # in the same rounds, for messages
#   RUNS=7 bench/run-benchmarks.sh       # more runs per case (default 5)
#   CASES="library sevenplus" bench/run-benchmarks.sh   # some of the cases
#                                        # (message syscalls library sevenplus)
#   KEEP=1 bench/run-benchmarks.sh       # leaves the scratch stations
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}

if [[ -z "${VELLUMIX:-}" ]]; then
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMIX_TESTS=OFF >/dev/null
  cmake --build "$root/build-release" -j2 >/dev/null
  VELLUMIX=$root/build-release/vellumix
fi
vx=$(realpath "$VELLUMIX")
before=${BEFORE:+$(realpath "$BEFORE")}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vlxbench.XXXXXX")
[[ -n "${KEEP:-}" ]] && echo "scratch stations in $scratch" || trap 'rm -rf "$scratch"' EXIT

# Host text: every LF written as CR LF.
host_text() { mkdir -p "$(dirname "$1")"; sed 's/$/\r/' >"$1"; }

# A station that converts every ^.htm message with blank00.htm.
make_station() {
  local home=$1
  mkdir -p "$home"/{mail/send,mail/receive,htmlib,htmlmid,7decode,htmstore,TEMP,template}
  printf '$MYCALL=DL0VLX\n$QTH=Lindenfeld\n' | host_text "$home/PERSONAL.TXT"
  printf '[SETUP]\nCONVERT=YES\n' | host_text "$home/SERVERS/SEND/VELLUMIX.INI"
  printf '<HTML><BODY><P>$TEXT</P></BODY></HTML>\n' | host_text "$home/template/blank00.htm"
}

message_header() { printf 'P\nDL1ABC\n@DB0ABC.#NRW.DEU.EU\nBench ^.htm\n4711_DL0VLX\n'; }

# Message text with quoted lines, markup and paragraphs, about $1 bytes.
plain_body() {
  awk -v size="$1" 'BEGIN {
    for (n = 0; n < size; ) {
      if (i % 7 == 3) line = "> quoted <text> & more of the earlier mail";
      else line = "A line of the message text, 48 characters long.";
      print line; n += length(line) + 2
      if (i % 10 == 9) { print ""; n += 2 }
      i++
    }
  }'
}

# Message text dense with what the renderer handles, about $1 bytes: short
# lines of 0 to 12 words, a fifth of them quoted, blank lines between, the
# words often markup, entities, call signs and the like.
dense_body() {
  awk -v size="$1" 'BEGIN {
    srand(73)
    nw = split("<b> </b> &amp; a>b 73 de DL1ABC OE3XYZ G4KLM tnx fer the qso <i> & rig ant 5/9 QSL via bureau cu agn", w, " ")
    for (n = 0; n < size; ) {
      words = int(rand() * 13)
      line = (rand() < 0.2) ? ">" : ""
      for (k = 0; k < words; k++) line = line (k || line != "" ? " " : "") w[1 + int(rand() * nw)]
      print line; n += length(line) + 2
      if (rand() < 0.25) { print ""; n += 2 }
    }
  }'
}

now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }

# Prints "wall cpu": the microseconds that "$@" takes, and the CPU time
# (user and system) it spends, to the millisecond. On a fast disk the CPU
# is the floor of a whole run.
time_us() {
  local start end TIMEFORMAT='%3U %3S' user system
  start=$(now_us)
  { time "$@" >/dev/null 2>&1; } 2>"$scratch/cpu" || true
  end=$(now_us)
  read -r user system <"$scratch/cpu"
  echo "$((end - start)) $(awk -v u="$user" -v s="$system" 'BEGIN { printf "%d", (u + s) * 1e6 }')"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The message path of a station, put back as it came before each run.
reset_message() {
  local home=$1
  cp "$home/pristine.msg" "$home/mail/x.msg"
  rm -f "$home"/mail/send/* "$home"/mail/receive/*
  [[ -f $home/pristine.log ]] && cp "$home/pristine.log" "$home/htmlib.log"
  return 0
}

run_station() { "$vx" "$1/mail/x.msg"; }

# Prints "wall cpu" median microseconds for each side, side after side,
# measured in turn within each round: the arguments name pairs of functions
# that prepare (untimed) and then run a side.
side_by_side() {
  local sides=$(($# / 2)) round s
  local -a args=("$@") wall cpu
  for ((round = 0; round < runs; round++)); do
    for ((s = 0; s < sides; s++)); do
      ${args[2 * s]}
      read -r w c < <(time_us "${args[2 * s + 1]}")
      wall[s]+="$w "
      cpu[s]+="$c "
    done
  done
  for ((s = 0; s < sides; s++)); do
    printf '%s %s ' "$(printf '%s\n' ${wall[s]} | median)" "$(printf '%s\n' ${cpu[s]} | median)"
  done
  echo
}

results=()
report() {  # name program-wall program-cpu floor-wall floor-cpu goal(max ratio of wall times)
  local line
  line=$(awk -v n="$1" -v p="$2" -v pc="$3" -v f="$4" -v fc="$5" -v g="$6" 'BEGIN {
    r = p / f
    printf "%-76s %8.4f s (cpu %.3f) %8.4f s (cpu %.3f) %6.2fx  goal <= %sx  %s",
      n, p / 1e6, pc / 1e6, f / 1e6, fc / 1e6, r, g, (r <= g ? "met" : "NOT MET")
  }')
  results+=("$line")
  echo "$line"
}

noop() { :; }

# The naive C escape loop, built once: the floor for the work a rendering does.
naive_escape() {
  [[ -x $scratch/naive_escape ]] || cc -O2 -o "$scratch/naive_escape" "$root/bench/naive_escape.c"
  "$scratch/naive_escape" "$@"
}

# --- a message, whole run, beside a durable copy of it ---------------------
# $1 name, $2 body (plain or dense), $3 size, $4 goal against the copy, and
# where given (else empty), $5 the goal against the naive escape loop and
# $6 the goal against a durable copy of the finished page, in the same rounds.
message_case() {
  local name=$1 body=$2 size=$3 goal=$4 naive_goal=${5:-} page_goal=${6:-}
  local home=$scratch/$body$size
  make_station "$home"
  { message_header; "${body}_body" "$size"; } | host_text "$home/pristine.msg"
  reset_message "$home"; run_station "$home"
  grep -q '<HTML>' "$home/mail/x.msg" || { echo "no page was made for $name" >&2; exit 1; }
  naive_escape "$home/pristine.msg" "$scratch/escaped"
  cp "$home/mail/x.msg" "$scratch/page"
  # Untimed: the copy that resets the message is put on the disk first, so
  # that its write-back does not fall into the timed run.
  prep() { reset_message "$home"; sync; }
  run() { run_station "$home"; }
  run_before() { "$before" "$home/mail/x.msg"; }
  copy() { dd if="$home/pristine.msg" of="$scratch/copy" bs=64k conv=fsync status=none; }
  escape() { naive_escape "$home/pristine.msg" "$scratch/escaped"; }
  # The floor of writing the page at all: its own bytes, put on the disk.
  copy_page() { dd if="$scratch/page" of="$scratch/page-copy" bs=64k conv=fsync status=none; }
  local -a sides=(prep run noop copy) t
  local naive=-1 page=-1
  [[ -n $naive_goal ]] && { naive=${#sides[@]}; sides+=(noop escape); }
  [[ -n $page_goal ]] && { page=${#sides[@]}; sides+=(prep copy_page); }
  [[ -n $before ]] && sides+=(prep run_before)
  read -r -a t < <(side_by_side "${sides[@]}")
  report "$name, vs dd conv=fsync" "${t[0]}" "${t[1]}" "${t[2]}" "${t[3]}" "$goal"
  ((page >= 0)) && report "$name, vs dd conv=fsync of its page" "${t[0]}" "${t[1]}" "${t[page]}" "${t[page + 1]}" "$page_goal"
  ((naive >= 0)) && report "$name, vs naive C escape loop" "${t[0]}" "${t[1]}" "${t[naive]}" "${t[naive + 1]}" "$naive_goal"
  if [[ -n $before ]]; then
    report "  before: $name, vs dd conv=fsync" "${t[-2]}" "${t[-1]}" "${t[2]}" "${t[3]}" "$goal"
    ((page >= 0)) && report "  before: $name, vs dd conv=fsync of its page" "${t[-2]}" "${t[-1]}" "${t[page]}" "${t[page + 1]}" "$page_goal"
    ((naive >= 0)) && report "  before: $name, vs naive C escape loop" "${t[-2]}" "${t[-1]}" "${t[naive]}" "${t[naive + 1]}" "$naive_goal"
  fi
  return 0
}

# --- system calls of a small run ---------------------------------------------
# The example station's first message, run as scripts/run-example.sh runs
# it, counted by strace -f -c where strace is installed.
syscall_count() {  # program -> the calls it makes
  local home=$scratch/example
  rm -rf "$home"; mkdir -p "$home"
  cp -R "$root/examples/station/." "$home/"
  sed -i "s|^PUB_DIR=.*|PUB_DIR=$home/pub\r|" "$home/packet.ini"
  strace -f -c -o "$scratch/strace" "$1" "$home/mail/m0001.msg" >/dev/null 2>&1
  awk '$NF == "total" { print $4 }' "$scratch/strace"  # % time, seconds, usecs/call, calls
}

syscall_case() {
  if ! command -v strace >/dev/null; then
    echo "system calls of a small run: strace is not installed (apt-get install strace)"
    return 0
  fi
  local goal=150 n
  for side in "$vx" ${before:+"$before"}; do
    n=$(syscall_count "$side")
    awk -v n="system calls, example station's m0001.msg$([[ $side == "$vx" ]] || echo ' (before)')" -v c="$n" -v g="$goal" 'BEGIN {
      printf "%-76s %8d calls                                   goal <= %d  %s\n", n, c, g, (c <= g ? "met" : "NOT MET")
    }'
  done
}

# --- library references against a 20,000-entry log ---------------------
log_entries=20000

# A station whose htmlib holds $2-cased files f0.gif... and a log of them.
library_station() {
  local home=$1 case=$2
  make_station "$home"
  (cd "$home/htmlib" && seq 0 $((log_entries - 1)) | awk -v up="$case" '{ n = "f" $1 ".gif"; print (up == "upper") ? toupper(n) : n }' | xargs touch)
  seq 0 $((log_entries - 1)) | awk '{ printf "%-12s  %2d %s %02d  %d\n", "f" $1 ".gif", 1, "Jan", 25, $1 % 1000 }' |
    host_text "$home/pristine.log"
  { message_header; echo "A page with pictures."; } | host_text "$home/pristine.msg"
}

# A template that uses $2 of the log's files.
reference_template() {
  { echo '<HTML><BODY><P>$TEXT</P>'; seq 0 $(($2 - 1)) | awk '{ printf "<IMG SRC=\"../htmlib/f%d.gif\">\n", $1 }'; echo '</BODY></HTML>'; } |
    host_text "$1"
}

library_cases() {
  local lower=$scratch/liblower upper=$scratch/libupper
  library_station "$lower" lower
  library_station "$upper" upper
  for n in 1 500 $log_entries; do reference_template "$lower/template/refs$n.htm" "$n"; done
  reference_template "$upper/template/refs1.htm" 1
  use_template() { cp "$1/template/refs$2.htm" "$1/template/blank00.htm"; reset_message "$1"; }
  p1() { use_template "$lower" 1; }
  p500() { use_template "$lower" 500; }
  pall() { use_template "$lower" "$log_entries"; }
  pup() { use_template "$upper" 1; }
  rlow() { run_station "$lower"; }
  rup() { run_station "$upper"; }
  pall; rlow
  grep -q "^f$((log_entries - 1)).gif *[0-9]* [A-Z][a-z]* [0-9]*  1000" "$lower/htmlib.log" ||
    { echo "the log did not count every use" >&2; exit 1; }
  local -a t
  read -r -a t < <(side_by_side p500 rlow p1 rlow)
  report "500 references vs 1, ${log_entries}-entry log" "${t[@]}" 3
  read -r -a t < <(side_by_side pall rlow p1 rlow)
  report "${log_entries} references (every entry used) vs 1" "${t[@]}" 3
  read -r -a t < <(side_by_side pup rup p1 rlow)
  report "1 reference, files in upper case vs lower case" "${t[@]}" 1.5
}

# --- a 7plus announcement, the file last in a public tree --------------------
sevenplus_case() {
  local home=$scratch/pub folders=200 per_folder=200
  make_station "$home"
  printf '[PATHS]\nPUB_DIR=%s\n' "$home/pub" | host_text "$home/packet.ini"
  for ((d = 0; d < folders; d++)); do
    dir=$(printf '%s/pub/d%03d' "$home" "$d")
    mkdir -p "$dir"
    (cd "$dir" && seq -f 'f%03g.zip' 0 $((per_folder - 1)) | xargs touch)
  done
  last=$(printf '%s/pub/d%03d' "$home" $((folders - 1)))
  rm "$last/f000.zip"  # 40,000 files with the one looked for
  echo x >"$last/zzzlast.zip"
  printf 'ZZZLAST.ZIP  The last file of the tree\n' | host_text "$last/FILENAME.LST"
  { message_header; printf ' go_7+. 001 of 001 ZZZLAST.ZIP 0000002 1 (7PLUS v2.2) 0000\nline\n stop_7+.\n'; } |
    host_text "$home/pristine.msg"
  reset_message "$home"; run_station "$home"
  ls "$home"/mail/send/* >/dev/null 2>&1 || { echo "no announcement was queued" >&2; exit 1; }
  # Untimed: the copy that resets the message is put on the disk first, so
  # that its write-back does not fall into the timed run.
  prep() { reset_message "$home"; sync; }
  run() { run_station "$home"; }
  look() { find "$home/pub" -iname zzzlast.zip; }
  local -a t
  read -r -a t < <(side_by_side prep run noop look)
  report "7plus announcement, file last of 40,000 vs find -iname" "${t[@]}" 1.5
}

# --- resident memory ---------------------------------------------------------
# $1 the body (plain or dense).
memory_case() {
  local body=$1 kb small
  reset_message "$scratch/${body}10485760"
  kb=$(/usr/bin/time -f '%M' "$vx" "$scratch/${body}10485760/mail/x.msg" 2>&1 >/dev/null | tail -1)
  reset_message "$scratch/${body}4096"
  small=$(/usr/bin/time -f '%M' "$vx" "$scratch/${body}4096/mail/x.msg" 2>&1 >/dev/null | tail -1)
  awk -v n="resident memory, 10 MB $body message" -v kb="$kb" -v small="$small" 'BEGIN {
    printf "%-76s %8.1f MB (4 KB message: %.1f MB)  goal < 8 MB, flat  %s\n", n,
      kb / 1024, small / 1024, (kb < 8192 && kb - small < 2048 ? "met" : "NOT MET")
  }'
}

echo "vellumix: $vx${before:+ (before: $before)}; median of $runs runs each; program (its CPU), floor (its CPU), ratio of wall times"
cases=" ${CASES:-message syscalls library sevenplus} "
if [[ $cases == *" message "* ]]; then
  message_case "4 KB message, whole run" plain 4096 2
  message_case "10 MB message, quotes and markup" plain 10485760 3
  memory_case plain
  message_case "4 KB dense message (short lines, markup)" dense 4096 2
  message_case "10 MB dense message (short lines, markup)" dense 10485760 2 1.5 1.5
  memory_case dense
fi
[[ $cases == *" syscalls "* ]] && syscall_case
[[ $cases == *" library "* ]] && library_cases
[[ $cases == *" sevenplus "* ]] && sevenplus_case
exit 0
