// What the platform-neutral part of the layer shares with each
// implementation.
#ifndef VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_
#define VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/test_seams.h"

namespace vellumix::platform {

// Give an open file, a loaded library or a held lock back to the system.
void CloseFileHandle(std::intptr_t handle);
void ReleaseLibrary(void* handle);
void ReleaseLock(std::intptr_t handle);

// The seams the implementations call at every step that can fail. The
// platform is built twice (CMakeLists.txt): the test build defines
// VELLUMIX_TEST_SEAMS and links platform/test_seams.cc, which gives these
// their meaning; the programs' build gets the empty forms below, which the
// compiler inlines away even unoptimised, so that what operators install
// holds neither the seams' code nor their names.
#ifdef VELLUMIX_TEST_SEAMS

// True when a test asks this call to fail.
bool FaultInjected(testing::Operation op, std::string_view path);

// Tests name an open file by the path it was opened by; the program itself
// has no use for it, so only the seams keep it, and only while in use.
void NoteOpenFile(std::intptr_t handle, std::string_view path);
void NoteClosedFile(std::intptr_t handle);
bool FaultInjectedOnFile(testing::Operation op, std::intptr_t handle);
void JournalFileWrite(std::intptr_t handle);
void JournalFileSync(std::intptr_t handle);

// The clock or lock wait a test has fixed, if any.
std::optional<std::int64_t> FixedClockForTesting();
std::optional<std::chrono::milliseconds> LockWaitForTesting();
// Whether a test has the no-replace move take its fallback.
bool OneStepMoveRefusedForTesting();
// Whether a test has flushes stop short of the disk.
bool DiskFlushSkippedForTesting();

// What the power journal of the test seams is told, when a test keeps one.
void JournalMove(std::string_view from, std::string_view to);
// Before a deletion that lasts only once its folder is flushed (POSIX).
void JournalDelete(std::string_view path);
void JournalFolderSync(std::string_view folder);

#else

#define VELLUMIX_SEAM [[gnu::always_inline]] inline
VELLUMIX_SEAM bool FaultInjected(testing::Operation, std::string_view) { return false; }
VELLUMIX_SEAM void NoteOpenFile(std::intptr_t, std::string_view) {}
VELLUMIX_SEAM void NoteClosedFile(std::intptr_t) {}
VELLUMIX_SEAM bool FaultInjectedOnFile(testing::Operation, std::intptr_t) { return false; }
VELLUMIX_SEAM void JournalFileWrite(std::intptr_t) {}
VELLUMIX_SEAM void JournalFileSync(std::intptr_t) {}
VELLUMIX_SEAM std::optional<std::int64_t> FixedClockForTesting() { return std::nullopt; }
VELLUMIX_SEAM std::optional<std::chrono::milliseconds> LockWaitForTesting() { return std::nullopt; }
VELLUMIX_SEAM bool OneStepMoveRefusedForTesting() { return false; }
VELLUMIX_SEAM bool DiskFlushSkippedForTesting() { return false; }
VELLUMIX_SEAM void JournalMove(std::string_view, std::string_view) {}
VELLUMIX_SEAM void JournalDelete(std::string_view) {}
VELLUMIX_SEAM void JournalFolderSync(std::string_view) {}
#undef VELLUMIX_SEAM

#endif  // VELLUMIX_TEST_SEAMS

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_
