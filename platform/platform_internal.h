// What the platform-neutral part of the layer shares with each
// implementation.
#ifndef VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_
#define VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/seam_table.h"
#include "platform/system_error.h"
#include "platform/test_seams.h"

namespace vellumix::platform {

// The system's codes for a file or folder that is not there, the first the
// one the layer's own refusals take (ENOENT and ENOTDIR; on Windows
// ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND).
std::span<const int> NotFoundCodes();

// Give an open file, a loaded library or a held lock back to the system.
void CloseFileHandle(std::intptr_t handle);
void ReleaseLibrary(void* handle);
void ReleaseLock(std::intptr_t handle);

// The system calls of this platform (platform/seam_table.h).
#define VELLUMIX_SYSTEM_CALL_ENUMERATOR(name) name,
#ifdef _WIN32
enum class SystemCall { VELLUMIX_WINDOWS_SYSTEM_CALLS(VELLUMIX_SYSTEM_CALL_ENUMERATOR) };
#else
enum class SystemCall { VELLUMIX_POSIX_SYSTEM_CALLS(VELLUMIX_SYSTEM_CALL_ENUMERATOR) };
#endif
#undef VELLUMIX_SYSTEM_CALL_ENUMERATOR

// The seams (platform/seam_table.h). The platform is built twice
// (CMakeLists.txt): the test build defines VELLUMIX_TEST_SEAMS and links
// platform/test_seams.cc, which gives them their meaning; the programs'
// build gets the empty forms.
#ifdef VELLUMIX_TEST_SEAMS
#define VELLUMIX_SEAM_DECLARATION(type, name, parameters, empty) type name parameters;
#else
#define VELLUMIX_SEAM_DECLARATION(type, name, parameters, empty) \
  [[gnu::always_inline]] inline type name parameters { return empty; }
#endif
VELLUMIX_PLATFORM_SEAMS(VELLUMIX_SEAM_DECLARATION)
#undef VELLUMIX_SEAM_DECLARATION

// Whether a refusal with this error (errno, or GetLastError on Windows) is
// another program holding the file for a moment: a scanner, an indexer, a
// backup or sync client. Never one a retry cannot mend (not found, disk
// full).
bool IsHeldError(int code);

// Pauses between the tries of one call that another program's hold
// refused, each longer than the one before. A hold of about a second costs
// the call nothing but the wait; one that lasts gives up within a bound, and
// all the calls of one process together wait no longer than another bound,
// so that a run ends within a few seconds of the first refusal (the host
// waits for it).
class HoldRetry {
 public:
  static constexpr std::chrono::milliseconds kFirstPause{10};
  static constexpr std::chrono::milliseconds kLongestPause{400};
  static constexpr std::chrono::milliseconds kCallBound{2500};
  static constexpr std::chrono::milliseconds kProcessBound{4000};

  // After a refusal with `code`: pauses and answers true where the call is
  // worth another try.
  bool AnotherTry(int code);

 private:
  std::chrono::milliseconds pause_ = kFirstPause;
  std::chrono::milliseconds waited_{0};
};

// The error the thread's last system call left (errno, or GetLastError on
// Windows), and putting one back, for a caller that made calls since.
int LastErrorCode();
void RestoreErrorCode(int code);

// A refusal that reads as a hold is one, unless the platform knows better.
struct NeverLasting {
  bool operator()(int) const { return false; }
};

// Calls `attempt` (true on success, the system's error left on failure)
// again while another program holds the file, pausing as HoldRetry does.
// `lasting(code)` tells a refusal that reads as a hold but that no waiting
// mends. On failure the last try's error is left for the caller to read.
template <typename Attempt, typename Lasting = NeverLasting>
bool TryWhileHeld(Attempt attempt, Lasting lasting = {}) {
  HoldRetry retry;
  for (;;) {
    if (attempt()) return true;
    const int code = LastErrorCode();
    if (lasting(code) || !retry.AnotherTry(code)) {
      RestoreErrorCode(code);
      return false;
    }
  }
}

}  // namespace vellumix::platform

// A system call as the test build can refuse it: `failed` is what the call
// returns when it fails, with errno (SetLastError on Windows) set to the
// error the test chose.
#define SYSTEM_CALL(name, failed, ...) (SystemCallRefused(SystemCall::name) ? (failed) : (__VA_ARGS__))

#endif  // VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_
