// Seams for tests: a fixed clock, a lock wait, the power journal, and the
// system call table, through which a test can fail any call the platform
// makes. Only the test build of the platform has them
// (vellumix_platform_seams in CMakeLists.txt); the programs link the platform
// without them, so a program that called one would not link.
#ifndef VELLUMIX_PLATFORM_TEST_SEAMS_H_
#define VELLUMIX_PLATFORM_TEST_SEAMS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumix::platform::testing {

// When set, ReadClock returns this value in place of the real clock.
void SetClock(std::optional<std::int64_t> seconds);

// A system call of the table (platform/seam_table.h) made to fail as the
// system would fail it: with `error` (errno, or a Windows error code) and
// nothing done. Each call is known by its name on this platform, its count
// and the path it is made on: a file's path for a call on an open file, the
// target for a move, "" where a call has none. Paths are as the layer has
// them at the call (the caller's spelling, or its resolved form on POSIX):
// compare them as platform::FoldedPath does.

// Calls `nth` .. nth+count-1 of `name`, counted from now on, fail:
// FailSystemCall("unlink", 2, EIO) fails the second unlink. False for a
// name this platform does not make.
bool FailSystemCall(std::string_view name, int nth, int error, int count = 1);
// The same, counting only the calls of `name` made on `path` (any spelling
// of it that FoldedPath takes as the same).
bool FailSystemCallOn(std::string_view name, std::string_view path, int nth, int error, int count = 1);
// Any rule of the test's own: asked before every call of the table with
// its name and path, it answers the error to fail the call with, or 0 to
// let it be made. "Every call from the n-th on fails" is one. A rule is
// asked before the plans above.
using SystemCallRule = std::function<int(std::string_view name, std::string_view path)>;
void SetSystemCallRule(SystemCallRule rule);
// No plan and no rule left.
void ClearSystemCallFaults();
// Every name FailSystemCall takes on this platform.
std::vector<std::string> SystemCallNames();

// The calls that another program's hold refuses wait a bounded time in all
// (HoldRetry): a test starts afresh.
void ForgetHoldWaits();

// When set, a station lock is waited for this long instead of the caller's
// bound.
void SetLockWait(std::optional<std::chrono::milliseconds> wait);

// When set, a move that must not replace a file is made as on a file system
// without a one-step move of that kind (a link, then an unlink), which the
// test machines' file systems would otherwise never take.
void SetOneStepMoveRefused(bool refused);

// Whether a flush reaches the disk (off unless a test turns it on). Off, a
// flush still counts as done for the power journal and can still be failed
// by a test; only the wait for the disk is left out, since no test
// can observe it short of a real power cut.
void SetDiskFlushes(bool on);

// A power cut, as a crash-testing file system makes one: from StartPowerJournal
// on, the platform notes which files hold data not yet flushed and which
// moves and deletions are not yet flushed in their folder (deletions on
// POSIX; Windows writes its moves through, and its deletions are taken as
// lasting). CutPower then does to the disk what a cut at that moment could:
// unflushed moves and deletions are undone (a replaced or deleted file comes
// back) and unflushed data is lost (the file is left empty; a file only
// appended to loses what the appends added). The
// test makes every system call after the cut fail (SetSystemCallRule)
// before calling it, so that nothing happens after the cut.
void StartPowerJournal();
void CutPower();

// Folder names read for case-insensitive matching are kept for the run and
// follow only the run's own changes: a test that changes files by other
// means calls this after.
void ForgetFolderListings();

}  // namespace vellumix::platform::testing

#endif  // VELLUMIX_PLATFORM_TEST_SEAMS_H_
