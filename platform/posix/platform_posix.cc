// The platform layer on POSIX (Linux). What knows no system lies in
// platform/platform_common.cc; paths matched without regard to case in
// posix/case_free_paths.cc. Every system call goes through SYSTEM_CALL
// (platform/seam_table.h), with the path it is made on.
//
// Its parts, in order:
//   Errors            errno and strerror as the layer tells them; which
//                     codes are a hold, not-found, a full disk
//   Handles           how each kind of handle is given back
//   Queries           Exists, IsFolder, IdentifyFolder, the last-write times
//   Changes           whether a folder takes a new file and a file may be
//                     replaced (access, the owner's write bit), the old
//                     file's mode on its replacement, deletion, replacing
//                     and no-replace moves (rename, renameat2, or link then
//                     unlink), folder flushes, the current folder, listings
//   OpenFolder        a walk's folder by its handle (openat, fstatat)
//   File              opening, reading, writing, flushing, closing a
//                     descriptor; AppendWhole, one write with O_APPEND
//   Clock and process the clock as wall-clock time, the command line,
//                     standard output, the process id
//   Station lock      flock on the home folder itself
//   Shared library    dlopen beside the program, never from the current
//                     folder; the scratch folder
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/dos_time.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/posix/case_free_paths.h"

namespace vellumix::platform {

using posix::ListedFilePath;
using posix::NativeFolder;
using posix::NewFilePath;
using posix::NoteCreated;
using posix::NoteMoved;
using posix::NoteRemoved;
using posix::OnDisk;
using posix::StatOnDisk;

// Errors ---------------------------------------------------------------------------

namespace {

// Read inside a sentence of the run's reason: the first letter small, no
// final stop.
std::string InSentence(std::string words) {
  while (!words.empty() && (words.back() == '.' || words.back() == '\n')) words.pop_back();
  if (!words.empty() && words.front() >= 'A' && words.front() <= 'Z')
    words.front() = static_cast<char>(words.front() - 'A' + 'a');
  return words;
}

}  // namespace

SystemError SystemErrorOf(int code, std::string_view path) {
  return SystemError{code, InSentence(std::strerror(code)), std::string(path)};
}

SystemError LastSystemError(std::string_view path) { return SystemErrorOf(errno, path); }

std::span<const int> NotFoundCodes() {
  static constexpr int kCodes[] = {ENOENT, ENOTDIR};
  return kCodes;
}

int DiskFullCode() { return ENOSPC; }
int LockHeldCode() { return EWOULDBLOCK; }

// What another program's hold looks like here: a file in use where the
// system forbids that (a running program's file, a busy mount point).
bool IsHeldError(int code) { return code == EBUSY || code == ETXTBSY; }

int LastErrorCode() { return errno; }
void RestoreErrorCode(int code) { errno = code; }

// Handles ----------------------------------------------------------------------------

void ReleaseHandle(HandleKind kind, std::intptr_t handle) {
  if (kind == HandleKind::kLibrary) {
    (void)SYSTEM_CALL_MADE(dlclose, "", -1, dlclose(reinterpret_cast<void*>(handle)));
    return;
  }
  // A lock goes with the descriptor that holds it.
  (void)SYSTEM_CALL_MADE(close, "", -1, close(static_cast<int>(handle)));
}

// Queries ----------------------------------------------------------------------------

bool Exists(std::string_view path) {
  // Never a file to the host, whatever lies under the name here.
  if (NamesADevice(path)) return false;
  struct stat st;
  return StatOnDisk(path, st);
}

bool IsFolder(std::string_view path) {
  struct stat st;
  return StatOnDisk(path, st) && S_ISDIR(st.st_mode);
}

std::string NameKey(std::string_view name) { return LowerAscii(name); }

Result<FolderId> IdentifyFolder(std::string_view path) {
  struct stat st;
  if (!StatOnDisk(path, st)) return LastSystemError(path);
  return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Result<FileTime> LastWriteTime(std::string_view path) {
  struct stat st;
  if (!StatOnDisk(path, st)) return LastSystemError(path);
  return FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

namespace {

// The times futimens and utimensat take: the access time left alone.
struct WriteTimes {
  explicit WriteTimes(FileTime time) {
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time.seconds);
    times[1].tv_nsec = static_cast<long>(time.nanoseconds);
  }
  struct timespec times[2];
};

}  // namespace

Status SetLastWriteTime(std::string_view path, FileTime time) {
  const WriteTimes set(time);
  if (!OnDisk(path, [&](const std::string& native) {
        return SYSTEM_CALL(utimensat, path, -1, utimensat(AT_FDCWD, native.c_str(), set.times, 0)) == 0;
      }))
    return LastSystemError(path);
  return Status::Ok();
}

Result<std::uint32_t> PackedLastWriteTime(std::string_view path) {
  struct stat st;
  if (!StatOnDisk(path, st)) return LastSystemError(path);
  struct tm local;
  time_t seconds = st.st_mtim.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) return PackDosTime(WallClock{});
  return PackDosTime(WallClock{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec});
}

// Changes ------------------------------------------------------------------------------

Status DeleteFile(std::string_view path) {
  std::string native = ListedFilePath(path);
  JournalDelete(path);
  if (!TryWhileHeld([&] { return SYSTEM_CALL(unlink, path, -1, unlink(native.c_str())) == 0; }))
    return LastSystemError(path);
  NoteRemoved(native);
  return Status::Ok();
}

namespace {

// rename(), tried again while another program holds either file.
bool RenameOnDisk(const std::string& source, const std::string& target, std::string_view to) {
  if (!TryWhileHeld([&] { return SYSTEM_CALL(rename, to, -1, rename(source.c_str(), target.c_str())) == 0; }))
    return false;
  NoteMoved(source, target);
  return true;
}

}  // namespace

Status ReplaceFile(std::string_view from, std::string_view to) {
  JournalMove(from, to);
  if (!RenameOnDisk(ListedFilePath(from), ListedFilePath(to), to)) return LastSystemError(to);
  return Status::Ok();
}

Status MayCreateIn(std::string_view folder) {
  folder = WithoutTrailingSeparators(folder);
  const std::string native_folder = folder.empty() ? std::string(".") : NativeFolder(folder);
  const std::string_view shown_folder = folder.empty() ? std::string_view(".") : folder;
  if (SYSTEM_CALL(access, shown_folder, -1, access(native_folder.c_str(), W_OK | X_OK)) != 0)
    return LastSystemError(shown_folder);
  return Status::Ok();
}

Status MayPutInPlace(std::string_view path) {
  // The file is made beside its place first: the folder must take it.
  if (Status folder = MayCreateIn(PathFolder(path)); !folder) return folder;
  struct stat st;
  if (!StatOnDisk(path, st)) return errno == ENOENT ? Status::Ok() : Status(LastSystemError(path));
  // What rename() answers for a folder in the place.
  if (S_ISDIR(st.st_mode)) return SystemErrorOf(EISDIR, path);
  // rename() would replace a read-only file; Windows refuses to, and so
  // does this layer, so that the operator's mark holds on both systems.
  // The mark is the owner's write bit, as Windows programs under Wine read
  // it: the superuser, whom access() lets write anything, keeps it too.
  if ((st.st_mode & S_IWUSR) == 0) return SystemErrorOf(EACCES, path);
  const std::string native = ListedFilePath(path);
  if (SYSTEM_CALL(access, path, -1, access(native.c_str(), W_OK)) != 0) return LastSystemError(path);
  return Status::Ok();
}

Status CopyPermissions(std::string_view from, std::string_view to) {
  struct stat st;
  if (!StatOnDisk(from, st)) return errno == ENOENT ? Status::Ok() : Status(LastSystemError(from));
  const std::string native = ListedFilePath(to);
  if (SYSTEM_CALL(chmod, to, -1, chmod(native.c_str(), st.st_mode & 07777)) != 0) return LastSystemError(to);
  return Status::Ok();
}

namespace {

MoveStatus Moved() { return MoveStatus{MoveResult::kMoved, {}}; }
MoveStatus TargetExists(std::string_view to) { return MoveStatus{MoveResult::kTargetExists, SystemErrorOf(EEXIST, to)}; }
MoveStatus MoveFailed(std::string_view to) { return MoveStatus{MoveResult::kFailed, LastSystemError(to)}; }

// The fallback of a no-replace move: link() refuses an existing target
// atomically; the source name then goes. Should the unlink fail, the file
// would have two names and be posted twice: the new name is taken back,
// and the move told as failed.
MoveStatus LinkThenUnlink(const std::string& source, const std::string& target, std::string_view to) {
  if (!TryWhileHeld([&] { return SYSTEM_CALL(link, to, -1, link(source.c_str(), target.c_str())) == 0; })) {
    if (errno == EEXIST) return TargetExists(to);
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) return MoveFailed(to);
    // File systems without hard links (FAT, some network shares).
    if (!RenameOnDisk(source, target, to)) return MoveFailed(to);
    return Moved();
  }
  NoteCreated(target);
  if (TryWhileHeld([&] { return SYSTEM_CALL(unlink, source, -1, unlink(source.c_str())) == 0; })) {
    NoteRemoved(source);
    return Moved();
  }
  MoveStatus failed = MoveFailed(to);
  if (SYSTEM_CALL(unlink, to, -1, unlink(target.c_str())) == 0) NoteRemoved(target);
  return failed;
}

}  // namespace

MoveStatus MoveNoReplace(std::string_view from, std::string_view to) {
  std::string source = ListedFilePath(from);
  // A name that differs only in case is the same name to the host.
  if (Exists(to)) return TargetExists(to);
  // The move itself refuses a name that exists as written.
  std::string target = NewFilePath(to);
  JournalMove(from, to);
#ifdef RENAME_NOREPLACE
  // One step that refuses an existing target: the file never has both
  // names, so a run cut off here never leaves a mail file to be posted twice.
  if (!OneStepMoveRefusedForTesting()) {
    if (TryWhileHeld([&] {
          return SYSTEM_CALL(renameat2, to, -1,
                             renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)) == 0;
        })) {
      NoteMoved(source, target);
      return Moved();
    }
    if (errno == EEXIST) return TargetExists(to);
    // Only a file system without such a move takes the fallback.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return MoveFailed(to);
  }
#endif
  return LinkThenUnlink(source, target, to);
}

Status SyncFolder(std::string_view folder) {
  std::string native;
  const int fd = posix::OpenedFolder(folder, native);
  if (fd < 0) return LastSystemError(folder);
  if (SYSTEM_CALL(fsync, folder, -1, DiskFlushSkippedForTesting() ? 0 : fsync(fd)) != 0) return LastSystemError(folder);
  JournalFolderSync(folder);
  return Status::Ok();
}

Status SetCurrentFolder(std::string_view path) {
  if (SYSTEM_CALL(chdir, path, -1, chdir(NativeFolder(path).c_str())) != 0) return LastSystemError(path);
  // Relative paths now lead elsewhere.
  posix::ForgetAll();
  return Status::Ok();
}

Status ProbeCreateIn(std::string_view folder) {
  const std::string_view path = folder.empty() ? std::string_view(".") : folder;
  struct stat st;
  if (!StatOnDisk(path, st)) return LastSystemError(folder);
  // Making a file inside a file is refused as a path through no folder.
  if (!S_ISDIR(st.st_mode)) return SystemErrorOf(ENOTDIR, folder);
  const std::string native = NativeFolder(path);
  if (SYSTEM_CALL(access, folder, -1, access(native.empty() ? "." : native.c_str(), W_OK | X_OK)) != 0)
    return LastSystemError(folder);
  return Status::Ok();
}

Result<std::string> CurrentFolder() {
  std::string buffer(PATH_MAX, '\0');
  if (SYSTEM_CALL(getcwd, "", nullptr, getcwd(buffer.data(), buffer.size())) == nullptr) return LastSystemError("");
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

Result<std::vector<FolderEntry>> ListFolder(std::string_view path) {
  std::string folder;
  if (posix::OpenedFolder(path, folder) < 0) return LastSystemError(path);
  Result<std::vector<FolderEntry>> entries = posix::ListOpenedFolder(folder, path);
  if (entries) SortByName(*entries);
  return entries;
}

// OpenFolder ----------------------------------------------------------------------------

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

std::intptr_t OpenFolderHandle(std::string_view path) {
  const std::string native = NativeFolder(path);
  return SYSTEM_CALL(open, path, -1, open(native.empty() ? "." : native.c_str(), kFolderFlags));
}

std::intptr_t OpenSubfolderHandle(std::intptr_t folder, std::string_view name, std::string_view path) {
  const std::string entry(name);
  return SYSTEM_CALL(openat, path, -1, openat(static_cast<int>(folder), entry.c_str(), kFolderFlags));
}

Result<FolderId> IdentifyFolderHandle(std::intptr_t folder, std::string_view path) {
  struct stat st;
  if (SYSTEM_CALL(fstat, path, -1, fstat(static_cast<int>(folder), &st)) != 0) return LastSystemError(path);
  return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<bool> FolderHolds(std::intptr_t folder, std::string_view path, std::string_view name) {
  const std::string entry(name);
  const std::string at = std::string(path) + entry;
  const int fd = static_cast<int>(folder);
  struct stat st;
  if (SYSTEM_CALL(fstatat, at, -1, fstatat(fd, entry.c_str(), &st, 0)) == 0) return true;
  // A link that leads nowhere is there, but is nothing.
  if (SYSTEM_CALL(fstatat, at, -1, fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW)) == 0) return false;
  return std::nullopt;
}

Result<std::vector<FolderEntry>> ListFolderHandle(std::intptr_t folder, std::string_view path) {
  return posix::ReadFolderEntries(static_cast<int>(folder), path);
}

// File ----------------------------------------------------------------------------------

namespace {

// Non-blocking, so that a FIFO under the name cannot hold the run; the flag
// stays, and changes nothing for a regular file.
constexpr int kFileFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

Result<OpenedFile> OpenToRead(std::string_view path) {
  int fd = -1;
  if (!OnDisk(path, [&](const std::string& native) {
        return TryWhileHeld([&] {
          fd = SYSTEM_CALL(open, path, -1, open(native.c_str(), O_RDONLY | kFileFlags));
          return fd >= 0;
        });
      }))
    return LastSystemError(path);
  OwnedHandle<HandleKind::kFile> held(fd);
  struct stat st;
  if (SYSTEM_CALL(fstat, path, -1, fstat(fd, &st)) != 0) return LastSystemError(path);
  if (!S_ISREG(st.st_mode)) return NoPlainFile(path, S_ISDIR(st.st_mode));
  return OpenedFile{held.Release(), static_cast<std::int64_t>(st.st_size)};
}

// Emptied only once it is known to be a regular file: a FIFO or a device
// under the name is left alone.
Result<OpenedFile> OpenToWrite(std::string_view path, bool only_new) {
  const std::string native = only_new ? NewFilePath(path) : NativePath(path);
  const int flags = O_WRONLY | O_CREAT | kFileFlags | (only_new ? O_EXCL : 0);
  int fd = -1;
  if (!TryWhileHeld([&] {
        fd = SYSTEM_CALL(open, path, -1, open(native.c_str(), flags, 0666));
        return fd >= 0;
      }))
    return LastSystemError(path);
  NoteCreated(native);
  OwnedHandle<HandleKind::kFile> held(fd);
  // A file made new here is a regular file: only one that was there is
  // looked at.
  if (only_new) return OpenedFile{held.Release(), -1};
  struct stat st;
  if (SYSTEM_CALL(fstat, path, -1, fstat(fd, &st)) != 0) return LastSystemError(path);
  if (!S_ISREG(st.st_mode)) return NoPlainFile(path, S_ISDIR(st.st_mode));
  if (SYSTEM_CALL(ftruncate, path, -1, ftruncate(fd, 0)) != 0) return LastSystemError(path);
  return OpenedFile{held.Release(), -1};
}

}  // namespace

Result<OpenedFile> OpenFileHandle(std::string_view path, File::Opening how) {
  switch (how) {
    case File::Opening::kRead: return OpenToRead(path);
    case File::Opening::kCreate: return OpenToWrite(path, false);
    case File::Opening::kCreateNew: return OpenToWrite(path, true);
  }
  return RefusedByLayer(path, "no such opening");
}

std::int64_t ReadFromHandle(std::intptr_t handle, std::string_view path, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = SYSTEM_CALL(read, path, -1, read(static_cast<int>(handle), buffer, size));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::int64_t WriteToHandle(std::intptr_t handle, std::string_view path, const void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = SYSTEM_CALL(write, path, -1, write(static_cast<int>(handle), data, size));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool FlushHandle(std::intptr_t handle, std::string_view path) {
  return SYSTEM_CALL(fsync, path, -1, DiskFlushSkippedForTesting() ? 0 : fsync(static_cast<int>(handle))) == 0;
}

Status SetHandleTime(std::intptr_t handle, std::string_view path, FileTime time) {
  const WriteTimes set(time);
  if (SYSTEM_CALL(futimens, path, -1, futimens(static_cast<int>(handle), set.times)) != 0)
    return LastSystemError(path);
  return Status::Ok();
}

bool SeekHandle(std::intptr_t handle, std::string_view path, std::int64_t offset) {
  return SYSTEM_CALL(lseek, path, -1, lseek(static_cast<int>(handle), static_cast<off_t>(offset), SEEK_SET)) ==
         offset;
}

bool CloseHandleOf(std::intptr_t handle, std::string_view path) {
  return SYSTEM_CALL_MADE(close, path, -1, close(static_cast<int>(handle))) == 0;
}

void StartWritingOut(std::intptr_t handle, std::string_view path, std::int64_t from, std::int64_t to) {
#ifdef SYNC_FILE_RANGE_WRITE
  (void)SYSTEM_CALL(sync_file_range, path, -1,
                    sync_file_range(static_cast<int>(handle), from, to - from, SYNC_FILE_RANGE_WRITE));
#else
  (void)handle, (void)path, (void)from, (void)to;
#endif
}

Result<std::uint64_t> AppendWhole(std::string_view path, std::string_view bytes) {
  if (NamesADevice(path)) return DeviceRefused(path);
  const std::string native = NewFilePath(path);
  const int fd = SYSTEM_CALL(open, path, -1, open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | kFileFlags, 0666));
  if (fd < 0) return LastSystemError(path);
  NoteCreated(native);
  OwnedHandle<HandleKind::kFile> held(fd);
  struct stat st;
  if (SYSTEM_CALL(fstat, path, -1, fstat(fd, &st)) != 0) return LastSystemError(path);
  if (!S_ISREG(st.st_mode)) return NoPlainFile(path, S_ISDIR(st.st_mode));
  const std::int64_t n = WriteToHandle(fd, path, bytes.data(), bytes.size());
  if (n < 0) return LastSystemError(path);
  if (n == 0) return SystemErrorOf(ENOSPC, path);
  // With O_APPEND the offset is where these bytes ended.
  const off_t end = SYSTEM_CALL(lseek, path, -1, lseek(fd, 0, SEEK_CUR));
  if (end < 0) return LastSystemError(path);
  if (end < n) return RefusedByLayer(path, "the file ends before the bytes appended to it");
  if (static_cast<std::size_t>(n) < bytes.size()) {
    // A full disk took only part of them: the part is taken back, unless
    // another process has appended after it since.
    if (SYSTEM_CALL(fstat, path, -1, fstat(fd, &st)) == 0 && st.st_size == end)
      (void)SYSTEM_CALL(ftruncate, path, -1, ftruncate(fd, end - n));
    return SystemErrorOf(ENOSPC, path);
  }
  JournalFileAppend(path, static_cast<std::uint64_t>(end - n));
  return static_cast<std::uint64_t>(end);
}

// Clock and process ------------------------------------------------------------------------

std::int64_t ReadClock() {
  if (auto fixed = FixedClockForTesting()) return *fixed;
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return static_cast<std::int64_t>(now);
  return static_cast<std::int64_t>(timegm(&local));
}

std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text.append(argv[i]);
  }
  return text;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

// WriteStandardText: platform/posix/console_text.cc.

// POSIX shows no boxes: a missing disk or a crash is only an error or a signal.
void QuietSystemErrors() {}

// The heap grows by a megabyte at a time, so that a short run does not ask
// the system for memory again and again.
void ReserveWorkingMemory() {
#ifdef M_TOP_PAD
  mallopt(M_TOP_PAD, 1 << 20);
#endif
}

namespace {

std::uint32_t known_process_id = 0;

}  // namespace

// Asked of the system once, and again in a child a fork makes.
std::uint32_t ProcessId() {
  if (known_process_id == 0) {
    known_process_id = static_cast<std::uint32_t>(getpid());
    static const int forgotten_in_child = pthread_atfork(nullptr, nullptr, [] { known_process_id = 0; });
    (void)forgotten_in_child;
  }
  return known_process_id;
}

// Station lock ------------------------------------------------------------------------------

Result<StationLock> StationLock::Acquire(std::string_view home, std::chrono::milliseconds wait) {
  if (auto fixed = LockWaitForTesting()) wait = *fixed;
  const std::string folder = NativeFolder(home);
  // The home folder itself carries the lock: no file is made for it, and
  // the system lets go when the holder's process ends.
  const int fd = SYSTEM_CALL(open, home, -1, open(folder.empty() ? "." : folder.c_str(), kFolderFlags));
  if (fd < 0) return LastSystemError(home);
  StationLock lock;
  lock.handle_.Reset(fd);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (SYSTEM_CALL(flock, home, -1, flock(fd, LOCK_EX | LOCK_NB)) == 0) return lock;
    if (errno != EWOULDBLOCK && errno != EINTR) return LastSystemError(home);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return LockHeld(home);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

// Shared library ---------------------------------------------------------------------------

namespace {

// "QUAIL7PL.DLL" is known on POSIX as "libquail7pl.so".
std::string PosixLibraryName(std::string_view host_name) {
  return "lib" + LowerAscii(host_name.substr(0, host_name.find('.'))) + ".so";
}

std::string ExecutableFolder() {
  constexpr const char* kSelf = "/proc/self/exe";
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = SYSTEM_CALL(readlink, kSelf, -1, readlink(kSelf, buffer.data(), buffer.size() - 1));
  if (n <= 0) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return std::string(PathFolder(buffer));
}

// What the dynamic loader said of its last refusal, without the file name
// it puts first (the error names the file already); the system's error
// where a test refused the call and the loader said nothing.
SystemError LoaderError(const std::string& file) {
  const char* said = dlerror();
  if (said == nullptr) return LastSystemError(file);
  std::string_view words = said;
  if (words.starts_with(file) && words.substr(file.size()).starts_with(": ")) words.remove_prefix(file.size() + 2);
  return SystemError{0, InSentence(std::string(words)), file};
}

// Whether a library path names the current folder, where a bare name
// would be looked for (an empty entry counts as one).
bool SearchesCurrentFolder(std::string_view list) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view entry = list.substr(start, end - start);
    if (entry.empty() || entry == "." || entry == "./") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string LibraryPathBesideProgram(std::string_view host_name) {
  std::string beside = ExecutableFolder();
  return beside.empty() ? std::string() : beside + "/" + PosixLibraryName(host_name);
}

Result<SharedLibrary> SharedLibrary::Load(std::string_view host_name) {
  std::string file = PosixLibraryName(host_name);
  const std::string beside = LibraryPathBesideProgram(host_name);
  if (!beside.empty() && SYSTEM_CALL(access, beside, -1, access(beside.c_str(), F_OK)) == 0) {
    file = beside;
  } else if (const char* search = std::getenv("LD_LIBRARY_PATH"); search != nullptr && SearchesCurrentFolder(search)) {
    // A bare name makes dlopen use the system's search, which does not look
    // in the current folder unless the library path names it: that case is
    // refused.
    return RefusedByLayer(file, "not beside the program, and the library search path (LD_LIBRARY_PATH) names the "
                                "current folder, which is never searched");
  }
  (void)dlerror();
  void* handle = SYSTEM_CALL(dlopen, file, nullptr, dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (handle == nullptr) return LoaderError(file);
  SharedLibrary library;
  library.handle_.Reset(reinterpret_cast<std::intptr_t>(handle));
  library.path_ = std::move(file);
  return library;
}

Result<void*> SharedLibrary::Symbol(const char* name) const {
  if (!handle_.held()) return RefusedByLayer(path_, "not loaded");
  (void)dlerror();
  void* address = SYSTEM_CALL(dlsym, path_, nullptr, dlsym(reinterpret_cast<void*>(handle_.get()), name));
  if (address == nullptr) return LoaderError(path_);
  return address;
}

Result<std::string> MakeScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  pattern += "/vellumix.XXXXXX";
  if (SYSTEM_CALL(mkdtemp, pattern, nullptr, mkdtemp(pattern.data())) == nullptr) return LastSystemError(pattern);
  return pattern;
}

Status RemoveFolder(std::string_view path) {
  if (SYSTEM_CALL(rmdir, path, -1, rmdir(NativePath(path).c_str())) != 0) return LastSystemError(path);
  posix::ForgetAll();
  return Status::Ok();
}

}  // namespace vellumix::platform
