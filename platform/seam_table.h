// Every seam of the platform layer and every system call it makes, each
// listed once (as SQLite's aSyscall[]). From these lists come the seams'
// declarations, their empty forms in the programs (platform_internal.h), the
// names a test fails a system call by (test_seams.cc) and the symbols
// tests/no_test_seams.sh keeps out of the programs.
#ifndef VELLUMIX_PLATFORM_SEAM_TABLE_H_
#define VELLUMIX_PLATFORM_SEAM_TABLE_H_

// The system calls the layer makes, by the name a test fails them by: each
// is made through SYSTEM_CALL (platform_internal.h), with the path it is
// made on where it has one, so that the test build can refuse any one of
// them by its name, its count or its path. A call that moves a file is
// made on its target.
#define VELLUMIX_POSIX_SYSTEM_CALLS(CALL) \
  CALL(open)                              \
  CALL(openat)                            \
  CALL(read)                              \
  CALL(write)                             \
  CALL(fsync)                             \
  CALL(sync_file_range)                   \
  CALL(close)                             \
  CALL(ftruncate)                         \
  CALL(fstat)                             \
  CALL(fstatat)                           \
  CALL(stat)                              \
  CALL(lstat)                             \
  CALL(access)                            \
  CALL(rename)                            \
  CALL(renameat2)                         \
  CALL(link)                              \
  CALL(unlink)                            \
  CALL(getdents64)                        \
  CALL(chdir)                             \
  CALL(getcwd)                            \
  CALL(utimensat)                         \
  CALL(futimens)                          \
  CALL(lseek)                             \
  CALL(flock)                             \
  CALL(readlink)                          \
  CALL(dlopen)                            \
  CALL(dlsym)                             \
  CALL(dlclose)                           \
  CALL(mkdtemp)                           \
  CALL(rmdir)                             \
  CALL(chmod)

#define VELLUMIX_WINDOWS_SYSTEM_CALLS(CALL) \
  CALL(CreateFileW)                         \
  CALL(ReadFile)                            \
  CALL(WriteFile)                           \
  CALL(FlushFileBuffers)                    \
  CALL(CloseHandle)                         \
  CALL(SetFilePointerEx)                    \
  CALL(SetEndOfFile)                        \
  CALL(GetFileSizeEx)                       \
  CALL(SetFileTime)                         \
  CALL(GetFileType)                         \
  CALL(GetFileAttributesW)                  \
  CALL(GetFileAttributesExW)                \
  CALL(GetFileInformationByHandle)          \
  CALL(MoveFileExW)                         \
  CALL(DeleteFileW)                         \
  CALL(FindFirstFileExW)                    \
  CALL(FindNextFileW)                       \
  CALL(FindClose)                           \
  CALL(SetCurrentDirectoryW)                \
  CALL(GetCurrentDirectoryW)                \
  CALL(GetFullPathNameW)                    \
  CALL(CreateMutexW)                        \
  CALL(WaitForSingleObject)                 \
  CALL(ReleaseMutex)                        \
  CALL(GetModuleFileNameW)                  \
  CALL(LoadLibraryExW)                      \
  CALL(GetProcAddress)                      \
  CALL(FreeLibrary)                         \
  CALL(GetTempPathW)                        \
  CALL(CreateDirectoryW)                    \
  CALL(RemoveDirectoryW)                    \
  CALL(SetFileAttributesW)

// The seams the implementations call: SEAM(type, name, parameter types,
// what the programs' empty form returns). The test build defines each in
// platform/test_seams.cc; the programs get an empty form that the compiler
// inlines away, so that what operators install holds neither the seams'
// code nor their names.
#define VELLUMIX_PLATFORM_SEAMS(SEAM)                                                    \
  /* The error a test has this system call on this path fail with, or 0. */               \
  SEAM(int, SystemCallFault, (SystemCall, std::string_view), 0)                           \
  /* What the power journal of the test seams is told, when a test keeps one: */          \
  /* data written to a file, and flushed; */                                              \
  SEAM(void, JournalFileWrite, (std::string_view), )                                      \
  SEAM(void, JournalFileSync, (std::string_view), )                                       \
  /* an append, whose bytes past the second value are not yet on the disk; */             \
  SEAM(void, JournalFileAppend, (std::string_view, std::uint64_t), )                      \
  SEAM(void, JournalMove, (std::string_view, std::string_view), )                         \
  /* before a deletion that lasts only once its folder is flushed (POSIX). */             \
  SEAM(void, JournalDelete, (std::string_view), )                                         \
  SEAM(void, JournalFolderSync, (std::string_view), )                                     \
  /* The clock or lock wait a test has fixed, if any. */                                  \
  SEAM(std::optional<std::int64_t>, FixedClockForTesting, (), std::nullopt)               \
  SEAM(std::optional<std::chrono::milliseconds>, LockWaitForTesting, (), std::nullopt)    \
  /* Whether a test has the no-replace move take its fallback. */                         \
  SEAM(bool, OneStepMoveRefusedForTesting, (), false)                                     \
  /* Whether a test has flushes stop short of the disk. */                                \
  SEAM(bool, DiskFlushSkippedForTesting, (), false)

#endif  // VELLUMIX_PLATFORM_SEAM_TABLE_H_
