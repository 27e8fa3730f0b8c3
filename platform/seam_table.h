// Every seam of the platform layer and every system call it makes, each
// listed once (as SQLite's aSyscall[]). From these lists come the seams'
// declarations, their empty forms in the programs (platform_internal.h), the
// names a test fails a system call by (test_seams.cc) and the symbols
// tests/no_test_seams.sh keeps out of the programs.
#ifndef VELLUMIX_PLATFORM_SEAM_TABLE_H_
#define VELLUMIX_PLATFORM_SEAM_TABLE_H_

// The system calls that can fail, by the name a test fails them by. A call
// the layer makes belongs here, and is made through SYSTEM_CALL (see the
// implementations), so that the test build can refuse any one of them.
#define VELLUMIX_POSIX_SYSTEM_CALLS(CALL) \
  CALL(open)                              \
  CALL(access)                            \
  CALL(openat)                            \
  CALL(read)                              \
  CALL(write)                             \
  CALL(fsync)                             \
  CALL(close)                             \
  CALL(ftruncate)                         \
  CALL(fstat)                             \
  CALL(stat)                              \
  CALL(rename)                            \
  CALL(renameat2)                         \
  CALL(link)                              \
  CALL(unlink)                            \
  CALL(opendir)                           \
  CALL(chdir)                             \
  CALL(getcwd)                            \
  CALL(utimensat)                         \
  CALL(futimens)                          \
  CALL(lseek)                             \
  CALL(flock)                             \
  CALL(dlopen)                            \
  CALL(mkdtemp)                           \
  CALL(rmdir)

#define VELLUMIX_WINDOWS_SYSTEM_CALLS(CALL) \
  CALL(CreateFileW)                         \
  CALL(ReadFile)                            \
  CALL(WriteFile)                           \
  CALL(FlushFileBuffers)                    \
  CALL(CloseHandle)                         \
  CALL(SetFilePointerEx)                    \
  CALL(SetFileTime)                         \
  CALL(GetFileAttributesW)                  \
  CALL(GetFileAttributesExW)                \
  CALL(GetFileInformationByHandle)          \
  CALL(MoveFileExW)                         \
  CALL(DeleteFileW)                         \
  CALL(FindFirstFileExW)                    \
  CALL(SetCurrentDirectoryW)                \
  CALL(GetCurrentDirectoryW)                \
  CALL(CreateMutexW)                        \
  CALL(LoadLibraryExW)                      \
  CALL(CreateDirectoryW)                    \
  CALL(RemoveDirectoryW)

// The seams the implementations call: SEAM(type, name, parameter types,
// what the programs' empty form returns). The test build defines each in
// platform/test_seams.cc; the programs get an empty form that the compiler
// inlines away, so that what operators install holds neither the seams'
// code nor their names.
#define VELLUMIX_PLATFORM_SEAMS(SEAM)                                                    \
  /* True when a test asks this call to fail. */                                          \
  SEAM(bool, FaultInjected, (testing::Operation, std::string_view), false)                \
  /* The error a test has a system call fail with, or 0 to make it. */                    \
  SEAM(int, SystemCallFault, (SystemCall), 0)                                             \
  /* Tests name an open file by the path it was opened by. */                             \
  SEAM(void, NoteOpenFile, (std::intptr_t, std::string_view), )                           \
  SEAM(void, NoteClosedFile, (std::intptr_t), )                                           \
  SEAM(bool, FaultInjectedOnFile, (testing::Operation, std::intptr_t), false)             \
  /* What the power journal of the test seams is told, when a test keeps one. */          \
  SEAM(void, JournalFileWrite, (std::intptr_t), )                                         \
  SEAM(void, JournalFileSync, (std::intptr_t), )                                          \
  /* An append: the bytes past the second value are not yet on the disk. */               \
  SEAM(void, JournalFileAppend, (std::intptr_t, std::uint64_t), )                          \
  SEAM(void, JournalMove, (std::string_view, std::string_view), )                         \
  /* Before a deletion that lasts only once its folder is flushed (POSIX). */             \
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
