// What the part of the layer that knows no system (platform_common.cc and
// the files beside it) shares with each system's own file
// (posix/platform_posix.cc, windows/platform_windows.cc): the calls each
// system file provides for the common part, and the seams and the retry
// rule both use.
#ifndef VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_
#define VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/seam_table.h"
#include "platform/system_error.h"

namespace vellumix::platform {

// The system's codes for a file or folder that is not there, the first the
// one the layer's own refusals take (ENOENT and ENOTDIR; on Windows
// ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND).
std::span<const int> NotFoundCodes();

// A name the host could never open as a file: a device name in any of its
// components. Opening COM1 would reach a serial port, perhaps the TNC's.
bool NamesADevice(std::string_view path);
// The refusal of a path that names a device: no call is made for it.
SystemError DeviceRefused(std::string_view path);
// The refusal of a name that opened as something other than a plain file:
// a folder, or a device or pipe.
SystemError NoPlainFile(std::string_view path, bool folder);
// The error of a write the disk took nothing of (ENOSPC, ERROR_DISK_FULL).
int DiskFullCode();
// The code of a station lock another run kept (EWOULDBLOCK, WAIT_TIMEOUT),
// and the refusal that tells it.
int LockHeldCode();
SystemError LockHeld(std::string_view home);

// Entries in the order ListFolder gives them.
void SortByName(std::vector<FolderEntry>& entries);

// What each system's file provides for File (platform_common.cc), on a
// handle opened for `path` (the caller's, for the words of a failure and
// the seams). The calls set the system's error where they fail.
struct OpenedFile {
  std::intptr_t handle;
  std::int64_t size;  // where the system told it on opening, else -1
};
Result<OpenedFile> OpenFileHandle(std::string_view path, File::Opening how);
// Bytes read or written, -1 on an error; a write may take only part.
std::int64_t ReadFromHandle(std::intptr_t handle, std::string_view path, void* buffer, std::size_t size);
std::int64_t WriteToHandle(std::intptr_t handle, std::string_view path, const void* data, std::size_t size);
// Asked of the seams even where a test has flushes stop short of the disk.
bool FlushHandle(std::intptr_t handle, std::string_view path);
// A time the file system cannot keep is refused with words of the layer's.
Status SetHandleTime(std::intptr_t handle, std::string_view path, FileTime time);
bool SeekHandle(std::intptr_t handle, std::string_view path, std::int64_t offset);
bool CloseHandleOf(std::intptr_t handle, std::string_view path);
// Starts writing bytes [from, to) of a large file out to the disk, without
// waiting; where the system has no such call, nothing.
void StartWritingOut(std::intptr_t handle, std::string_view path, std::int64_t from, std::int64_t to);

// What each system's file provides for OpenFolder (platform_common.cc). A
// system that opens no folders (Windows: the path does) answers -1, and the
// path-based calls answer in its place.
std::intptr_t OpenFolderHandle(std::string_view path);
std::intptr_t OpenSubfolderHandle(std::intptr_t folder, std::string_view name, std::string_view path);
Result<FolderId> IdentifyFolderHandle(std::intptr_t folder, std::string_view path);
// Whether `name` in the folder is something as written: true, false for a
// link that leads nowhere, nullopt where nothing has that name.
std::optional<bool> FolderHolds(std::intptr_t folder, std::string_view path, std::string_view name);
// The entries in the order the system lists them, "." and ".." left out.
Result<std::vector<FolderEntry>> ListFolderHandle(std::intptr_t folder, std::string_view path);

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

namespace vellumix::platform {

// A system call of the table refused by a test, its error left as the
// system would leave it (errno, or SetLastError on Windows). Always false
// in the programs, where the call compiles to nothing.
[[gnu::always_inline]] inline bool SystemCallRefused(SystemCall call, std::string_view path) {
  const int code = SystemCallFault(call, path);
  if (code == 0) return false;
  RestoreErrorCode(code);
  return true;
}

}  // namespace vellumix::platform

// A system call of the table, made on `path` ("" where it has none), as the
// test build can refuse it: `failed` is what the call returns when it
// fails, with the error the test chose.
#define SYSTEM_CALL(name, path, failed, ...) \
  (::vellumix::platform::SystemCallRefused(SystemCall::name, path) ? (failed) : (__VA_ARGS__))

// The same for a call that gives something back to the system (a close):
// it is made whatever the test asks, as a close that fails still lets go of
// the descriptor, and only then told as refused.
#define SYSTEM_CALL_MADE(name, path, failed, ...)                                                 \
  ([&] {                                                                                          \
    auto made = (__VA_ARGS__);                                                                    \
    return ::vellumix::platform::SystemCallRefused(SystemCall::name, path) ? decltype(made)(failed) \
                                                                            : made;               \
  }())

#endif  // VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_
