#!/usr/bin/env bash
# Fails when a program operators install holds a test seam.
#   tests/no_test_seams.sh NM WITNESS PROGRAM...
# NM lists symbols (nm, or x86_64-w64-mingw32-nm for the Windows programs);
# WITNESS is a binary of the same build that links the seams (the test
# binary): every seam must be found there, so that a renamed seam or an
# unreadable symbol table cannot make the check pass by finding nothing.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 NM WITNESS PROGRAM..." >&2
  exit 2
fi
nm=$1
witness=$2
shift 2

# Every seam, read from where it is declared: the seam table
# (platform/seam_table.h) and the tests' side (platform/test_seams.h).
platform=$(cd "$(dirname "$0")/../platform" && pwd)
mapfile -t seams < <(
  sed -n 's/^ *SEAM([^,]*, *\([A-Za-z]*\),.*/platform::\1/p' "$platform/seam_table.h"
  sed -n 's/^[A-Za-z:<>_* ]* \([A-Z][A-Za-z]*\)(.*);$/platform::testing::\1/p' "$platform/test_seams.h"
)
if [ "${#seams[@]}" -lt 10 ]; then
  echo "FAIL: only ${#seams[@]} seams read from $platform: has the table's form changed?" >&2
  exit 1
fi
# What a program must never hold: the seams above, the seams' own state and
# helpers (the system call plans and rule, the journal, the fixed clock and
# lock wait), and anything of the testing namespace, such as the rule's
# std::function. (The run journal, VELLUMIX.LOG, is the programs' own: only
# the power journal's names are forbidden.)
forbidden='platform::testing::|\b(SetSystemCallRule|SystemCallRule|SetLockWait|StartPowerJournal|CutPower|ForgetFolderListings|\w*PowerJournal\w*|Journal(File\w*|Move|Delete|FolderSync|AtWork|Work)|FixedClock\w*|FixedLockWait|LockWaitForTesting|OneStepMoveRefused\w*|SetOneStepMoveRefused|\w*DiskFlush\w*|SystemCallFault\w*|FailSystemCall\w*|SystemCallNames|SystemCallIndex|ForgetHoldWaits)\b'
# Proof that a program's symbols were read at all: the platform's clock.
present='vellumix::platform::ReadClock('

# The listings are read once each, into files: grep then scans a file, not
# a here-string that bash writes out again for every pattern.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

symbols() {
  if ! "$nm" -C "$1" >"$2" 2>&1; then
    echo "FAIL: $nm could not list the symbols of $1: $(head -c 300 "$2")" >&2
    return 1
  fi
}

status=0
symbols "$witness" "$work/witness" || exit 1
# Every seam the witness holds, in one pass over its listing. A name
# returning a std::string carries its ABI tag before the "(".
seam_pattern=$(printf '%s|' "${seams[@]}")
seam_pattern="(${seam_pattern%|})(\(|\[abi)"
{ grep -oE -- "$seam_pattern" "$work/witness" || true; } | sed -E 's/(\(|\[abi)$//' | sort -u >"$work/found"
for seam in "${seams[@]}"; do
  if ! grep -qxF -- "$seam" "$work/found"; then
    echo "FAIL: $witness links the seams but nm finds no $seam: is the seam table out of date?" >&2
    status=1
  fi
done
if ! grep -qE -- "$forbidden" "$work/witness"; then
  echo "FAIL: the pattern for seams finds nothing in $witness" >&2
  status=1
fi

for program in "$@"; do
  symbols "$program" "$work/program" || { status=1; continue; }
  if ! grep -qF -- "$present" "$work/program"; then
    echo "FAIL: nm lists no $present in $program: its symbols cannot be checked (stripped?)" >&2
    status=1
    continue
  fi
  if grep -E -- "$forbidden" "$work/program" >"$work/held"; then
    echo "FAIL: $program holds $(wc -l <"$work/held") test-seam symbols:" >&2
    sed 's/^/  /' "$work/held" >&2
    status=1
  else
    echo "ok: $program holds no test seam"
  fi
done
exit "$status"
