// Seams for tests: a fixed clock, and a hook that can fail any platform call
// that can fail. Only the test build of the platform has them
// (vellumix_platform_seams in CMakeLists.txt); the programs link the platform
// without them, so a program that called one would not link.
#ifndef VELLUMIX_PLATFORM_TEST_SEAMS_H_
#define VELLUMIX_PLATFORM_TEST_SEAMS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace vellumix::platform::testing {

// When set, ReadClock returns this value in place of the real clock.
void SetClock(std::optional<std::int64_t> seconds);

enum class Operation {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kSync,
  kClose,
  kReplace,
  kMove,
  kDelete,
  kSetTime,
  kList,
  kSetCurrentFolder,
  kLoadLibrary,
  kLock,
  kQuery,  // whether a path exists or is a folder, its times, its identity
};
const char* OperationName(Operation op);

// Called before each platform call that can fail; returning true makes that
// call fail as if the operating system had refused it. The path is the one
// the caller named (the target of a move).
using FaultHook = std::function<bool(Operation, std::string_view path)>;
void SetFaultHook(FaultHook hook);

// When set, a station lock is waited for this long instead of the caller's
// bound.
void SetLockWait(std::optional<std::chrono::milliseconds> wait);

// When set, a move that must not replace a file is made as on a file system
// without a one-step move of that kind (a link, then an unlink), which the
// test machines' file systems would otherwise never take.
void SetOneStepMoveRefused(bool refused);

// Whether a flush reaches the disk (off unless a test turns it on). Off, a
// flush still counts as done for the power journal and can still be failed
// by the fault hook; only the wait for the disk is left out, since no test
// can observe it short of a real power cut.
void SetDiskFlushes(bool on);

// A power cut, as a crash-testing file system makes one: from StartPowerJournal
// on, the platform notes which files hold data not yet flushed and which
// moves and deletions are not yet flushed in their folder (deletions on
// POSIX; Windows writes its moves through, and its deletions are taken as
// lasting). CutPower then does to the disk what a cut at that moment could:
// unflushed moves and deletions are undone (a replaced or deleted file comes
// back) and unflushed data is lost (the file is left empty). The
// test makes every call after the cut fail (the fault hook) before calling
// it, so that nothing happens after the cut.
void StartPowerJournal();
void CutPower();

// Folder names read for case-insensitive matching are kept for the run and
// follow only the run's own changes: a test that changes files by other
// means calls this after.
void ForgetFolderListings();

}  // namespace vellumix::platform::testing

#endif  // VELLUMIX_PLATFORM_TEST_SEAMS_H_
