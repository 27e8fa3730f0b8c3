// The system calls a test fails (platform/seam_table.h), by what they do, so
// that one test fails the same step on either system, and the errors it
// fails them with.
#ifndef VELLUMIX_TESTS_SUPPORT_SYSTEM_CALLS_H_
#define VELLUMIX_TESTS_SUPPORT_SYSTEM_CALLS_H_

#include <cerrno>
#include <string_view>

namespace vellumix::testing {

#ifdef _WIN32
inline constexpr std::string_view kOpenCall = "CreateFileW";      // opens or creates a file
inline constexpr std::string_view kReadCall = "ReadFile";
inline constexpr std::string_view kWriteCall = "WriteFile";
inline constexpr std::string_view kFlushCall = "FlushFileBuffers";
inline constexpr std::string_view kCloseCall = "CloseHandle";
inline constexpr std::string_view kSetTimeCall = "SetFileTime";
inline constexpr std::string_view kReplaceCall = "MoveFileExW";   // a move over a file
inline constexpr std::string_view kMoveCall = "MoveFileExW";      // a move that never replaces one
inline constexpr std::string_view kDeleteCall = "DeleteFileW";
inline constexpr std::string_view kListCall = "FindFirstFileExW";
inline constexpr std::string_view kLoadLibraryCall = "LoadLibraryExW";
inline constexpr int kIoError = 1117;   // ERROR_IO_DEVICE
inline constexpr int kHeld = 32;        // ERROR_SHARING_VIOLATION
inline constexpr int kNotFound = 2;     // ERROR_FILE_NOT_FOUND
inline constexpr int kDiskFull = 112;   // ERROR_DISK_FULL
inline constexpr int kBadLibrary = 193; // ERROR_BAD_EXE_FORMAT
#else
inline constexpr std::string_view kOpenCall = "open";
inline constexpr std::string_view kReadCall = "read";
inline constexpr std::string_view kWriteCall = "write";
inline constexpr std::string_view kFlushCall = "fsync";
inline constexpr std::string_view kCloseCall = "close";
inline constexpr std::string_view kSetTimeCall = "futimens";
inline constexpr std::string_view kReplaceCall = "rename";
inline constexpr std::string_view kMoveCall = "renameat2";
inline constexpr std::string_view kDeleteCall = "unlink";
inline constexpr std::string_view kListCall = "getdents64";
inline constexpr std::string_view kLoadLibraryCall = "dlopen";
inline constexpr int kIoError = EIO;
inline constexpr int kHeld = EBUSY;
inline constexpr int kNotFound = ENOENT;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kBadLibrary = ENOEXEC;
#endif

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_SYSTEM_CALLS_H_
