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

# Each function of platform/test_seams.cc and of the seam half of
# platform/platform_internal.h, as nm -C prints it. A new seam belongs here.
seams=(
  'platform::testing::SetClock('
  'platform::testing::SetFaultHook('
  'platform::testing::SetLockWait('
  'platform::testing::SetOneStepMoveRefused('
  'platform::testing::SetDiskFlushes('
  'platform::testing::StartPowerJournal('
  'platform::testing::CutPower('
  'platform::testing::ForgetFolderListings('
  'platform::testing::OperationName('
  'platform::FaultInjected('
  'platform::FaultInjectedOnFile('
  'platform::NoteOpenFile('
  'platform::NoteClosedFile('
  'platform::JournalFileWrite('
  'platform::JournalFileSync('
  'platform::JournalMove('
  'platform::JournalDelete('
  'platform::JournalFolderSync('
  'platform::FixedClockForTesting('
  'platform::LockWaitForTesting('
  'platform::OneStepMoveRefusedForTesting('
  'platform::DiskFlushSkippedForTesting('
)
# What a program must never hold: the seams above, the seams' own state and
# helpers (the hook, the journal, the fixed clock and lock wait, the open-file
# notes), and anything of the testing namespace, such as the hook's
# std::function over testing::Operation.
forbidden='platform::testing::|\b(SetFaultHook|SetLockWait|StartPowerJournal|CutPower|ForgetFolderListings|OperationName|FaultInjected\w*|NoteOpenFile|NoteClosedFile|\w*Journal\w*|FixedClock\w*|FixedLockWait|LockWaitForTesting|OneStepMoveRefused\w*|SetOneStepMoveRefused|\w*DiskFlush\w*|OpenFiles|OpenFilePath|FaultHook)\b'
# Proof that a program's symbols were read at all: the platform's clock.
present='vellumix::platform::ReadClock('

symbols() {
  local listing
  if ! listing=$("$nm" -C "$1" 2>&1); then
    echo "FAIL: $nm could not list the symbols of $1: $listing" >&2
    return 1
  fi
  printf '%s\n' "$listing"
}

status=0
listing=$(symbols "$witness") || exit 1
for seam in "${seams[@]}"; do
  if ! grep -qF -- "$seam" <<<"$listing"; then
    echo "FAIL: $witness links the seams but nm finds no $seam: is the list above out of date?" >&2
    status=1
  fi
done
if ! grep -qE -- "$forbidden" <<<"$listing"; then
  echo "FAIL: the pattern for seams finds nothing in $witness" >&2
  status=1
fi

for program in "$@"; do
  listing=$(symbols "$program") || { status=1; continue; }
  if ! grep -qF -- "$present" <<<"$listing"; then
    echo "FAIL: nm lists no $present in $program: its symbols cannot be checked (stripped?)" >&2
    status=1
    continue
  fi
  found=$(grep -E -- "$forbidden" <<<"$listing" || true)
  if [ -n "$found" ]; then
    echo "FAIL: $program holds $(wc -l <<<"$found") test-seam symbols:" >&2
    sed 's/^/  /' <<<"$found" >&2
    status=1
  else
    echo "ok: $program holds no test seam"
  fi
done
exit "$status"
