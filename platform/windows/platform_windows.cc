// The platform layer on Windows, through the wide-character Win32 API. The
// host's paths and command line are text in the ANSI code page; they are
// widened here and nowhere else. Windows itself takes both separators and
// matches names without regard to case, so paths need little work. What
// knows no system lies in platform/platform_common.cc; every system call goes
// through SYSTEM_CALL (platform/seam_table.h), with the path it is made on.
//
// Its parts, in order:
//   Errors            GetLastError and FormatMessageW as the layer tells
//                     them; which codes are a hold (SQLite's winRetryIoerr
//                     list), not-found, a full disk
//   Handles           how each kind of handle is given back
//   Paths and text    widening, narrowing, attributes, FILETIME
//   Queries and changes  Exists; whether a folder takes a new file and a file
//                     may be replaced (the read-only mark, a hold past the
//                     wait), the old file's marks on its replacement;
//                     deletion, replacing and no-replace moves
//                     (MoveFileExW, written through), the current folder,
//                     listings (FindFirstFileExW), times
//   OpenFolder        none: a walk's folder goes by its path here
//   Clock and process the local time, the command line, the console
//   Station lock      a named mutex
//   Shared library    LoadLibraryExW beside the program with the safe search
//                     flags; the scratch folder
//   File              CreateFileW and the calls on its handle; AppendWhole,
//                     one write with append access alone
#include "platform/command_line.h"
#include "platform/dos_time.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/test_seams.h"
#include "platform/windows/ansi_text.h"
#include "platform/windows/library_search.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The API's A/W macros would rename this layer's own functions.
#undef DeleteFile
#undef ReplaceFile

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vellumix::platform {

// Errors ----------------------------------------------------------------------------

// The system's message for the code in the user's language, in the
// station's Windows-1252 text, as a part of a sentence: no line end, no
// final stop, the first letter small.
SystemError SystemErrorOf(int code, std::string_view path) {
  wchar_t* message = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring wide = length > 0 && message != nullptr ? std::wstring(message, length) : std::wstring();
  if (message != nullptr) LocalFree(message);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' || wide.back() == L'.'))
    wide.pop_back();
  std::string words;
  if (!wide.empty()) {
    int size = WideCharToMultiByte(1252, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (size > 0) {
      words.assign(static_cast<std::size_t>(size), '\0');
      WideCharToMultiByte(1252, 0, wide.data(), static_cast<int>(wide.size()), words.data(), size, nullptr, nullptr);
    }
  }
  if (words.empty()) words = "system error " + std::to_string(code);
  if (words.front() >= 'A' && words.front() <= 'Z') words.front() = static_cast<char>(words.front() - 'A' + 'a');
  return SystemError{code, std::move(words), std::string(path)};
}

SystemError LastSystemError(std::string_view path) { return SystemErrorOf(static_cast<int>(GetLastError()), path); }

std::span<const int> NotFoundCodes() {
  static constexpr int kCodes[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND};
  return kCodes;
}

int DiskFullCode() { return ERROR_DISK_FULL; }
int LockHeldCode() { return WAIT_TIMEOUT; }

// What another program's hold looks like: a scanner, an indexer, a backup
// or sync client that has the file open without sharing it, or that opened
// it for a moment while a deletion or a move was under way (SQLite's
// winRetryIoerr list, and the codes of a file being deleted or mapped).
bool IsHeldError(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_DELETE_PENDING:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
    case ERROR_SEM_TIMEOUT:
    case ERROR_NETWORK_UNREACHABLE:
      return true;
    default:
      return false;
  }
}

int LastErrorCode() { return static_cast<int>(GetLastError()); }
void RestoreErrorCode(int code) { SetLastError(static_cast<DWORD>(code)); }

// Handles ---------------------------------------------------------------------------

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

void ReleaseHandle(HandleKind kind, std::intptr_t handle) {
  switch (kind) {
    case HandleKind::kLibrary:
      (void)SYSTEM_CALL_MADE(FreeLibrary, "", FALSE, FreeLibrary(reinterpret_cast<HMODULE>(handle)));
      return;
    case HandleKind::kLock:
      (void)SYSTEM_CALL_MADE(ReleaseMutex, "", FALSE, ReleaseMutex(AsHandle(handle)));
      break;
    case HandleKind::kFile:
    case HandleKind::kFolder:
      break;
  }
  (void)SYSTEM_CALL_MADE(CloseHandle, "", FALSE, CloseHandle(AsHandle(handle)));
}

// Paths and text ---------------------------------------------------------------------

namespace {

std::wstring Wide(std::string_view text) { return windows::WideFromAnsi(text); }

// `lossy` tells the caller that a character had no ANSI form.
std::string Narrow(std::wstring_view text, bool* lossy = nullptr) { return windows::AnsiFromWide(text, lossy); }

// Empty, so that every call fails, for a path that names a device.
std::wstring WidePath(std::string_view path) {
  if (NamesADevice(path)) return {};
  return Wide(NativePath(path));
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

DWORD Attributes(std::string_view path, const std::wstring& wide) {
  if (wide.empty()) return INVALID_FILE_ATTRIBUTES;
  return SYSTEM_CALL(GetFileAttributesW, path, INVALID_FILE_ATTRIBUTES, GetFileAttributesW(wide.c_str()));
}

DWORD Attributes(std::string_view path) { return Attributes(path, WidePath(path)); }

// Whether access to the files named is denied for good: a folder or a
// read-only file stands there, which no waiting mends. Windows answers both
// as it answers a file another program holds.
bool DeniedForGood(std::string_view path, std::initializer_list<const std::wstring*> paths) {
  for (const std::wstring* wide : paths) {
    const DWORD attributes = Attributes(path, *wide);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
      return true;
  }
  return false;
}

// Calls `attempt` (true on success, the last error set on failure) again
// while another program holds the file, or one of the files, at `paths`.
template <typename Attempt>
bool TryWhileHeld(std::string_view path, std::initializer_list<const std::wstring*> paths, Attempt attempt) {
  return platform::TryWhileHeld(attempt, [path, paths](int code) {
    return static_cast<DWORD>(code) == ERROR_ACCESS_DENIED && DeniedForGood(path, paths);
  });
}

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns
// 1 Jan 1970 counted from 1 Jan 1601, the FILETIME epoch.
constexpr std::int64_t kTicksTo1970 = 116'444'736'000'000'000;

std::optional<std::int64_t> Ticks(const FILETIME& time) {
  std::uint64_t ticks = static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
  if (ticks > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return static_cast<std::int64_t>(ticks);
}

FILETIME FromTicks(std::int64_t ticks) {
  std::uint64_t value = static_cast<std::uint64_t>(ticks);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

std::optional<FILETIME> LastWriteFileTime(std::string_view path) {
  std::wstring wide = WidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (wide.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  if (!SYSTEM_CALL(GetFileAttributesExW, path, FALSE, GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)))
    return std::nullopt;
  return data.ftLastWriteTime;
}

// Seconds since 1970 of a calendar time, the calendar time taken as GMT.
std::optional<std::int64_t> SecondsSince1970(const SYSTEMTIME& calendar) {
  FILETIME time;
  if (!SystemTimeToFileTime(&calendar, &time)) return std::nullopt;
  auto ticks = Ticks(time);
  if (!ticks) return std::nullopt;
  std::int64_t since = *ticks - kTicksTo1970;
  std::int64_t seconds = since / kTicksPerSecond;
  if (since % kTicksPerSecond < 0) --seconds;
  return seconds;
}

HANDLE OpenForAttributes(std::string_view path, DWORD access) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Backup semantics let a folder be opened as well as a file.
  return SYSTEM_CALL(CreateFileW, path, INVALID_HANDLE_VALUE,
                     CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::optional<FILETIME> AsFileTime(FileTime time) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kTicksPerSecond - kTicksTo1970 / kTicksPerSecond;
  if (time.seconds < -kTicksTo1970 / kTicksPerSecond || time.seconds >= kLimit) return std::nullopt;
  std::int64_t ticks = kTicksTo1970 + time.seconds * kTicksPerSecond + time.nanoseconds / 100;
  if (ticks < 0) return std::nullopt;
  return FromTicks(ticks);
}

}  // namespace

#ifdef VELLUMIX_TEST_SEAMS
// The system matches case itself: no names are kept.
void testing::ForgetFolderListings() {}
#endif

// Queries and changes -------------------------------------------------------------------

std::string NativePath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

bool Exists(std::string_view path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(std::string_view path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status DeleteFile(std::string_view path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return DeviceRefused(path);
  if (!TryWhileHeld(path, {&wide}, [&] { return SYSTEM_CALL(DeleteFileW, path, FALSE, DeleteFileW(wide.c_str())) != 0; }))
    return LastSystemError(path);
  return Status::Ok();
}

Status ReplaceFile(std::string_view from, std::string_view to) {
  std::wstring source = WidePath(from);
  std::wstring target = WidePath(to);
  if (source.empty() || target.empty()) return DeviceRefused(to);
  // Written through: the move is on the disk when the call returns.
  JournalMove(from, to);
  JournalFolderSync(PathFolder(to));
  if (!TryWhileHeld(to, {&source, &target}, [&] {
        return SYSTEM_CALL(MoveFileExW, to, FALSE,
                           MoveFileExW(source.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0;
      }))
    return LastSystemError(to);
  return Status::Ok();
}

Status MayCreateIn(std::string_view folder) {
  const DWORD attributes = Attributes(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastSystemError(folder);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return SystemErrorOf(ERROR_DIRECTORY, folder);
  return Status::Ok();
}

Status MayPutInPlace(std::string_view path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return DeviceRefused(path);
  const DWORD attributes = Attributes(path, wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const SystemError error = LastSystemError(path);
    return error.NotFound() ? Status::Ok() : Status(error);
  }
  // What a replacing move answers for a folder or a read-only file there.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return SystemErrorOf(ERROR_ACCESS_DENIED, path);
  // The move needs the file's deletion, which a program that holds it
  // without sharing that refuses; a short hold is waited out as the move
  // waits it out.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!TryWhileHeld(path, {&wide}, [&] {
        handle = SYSTEM_CALL(CreateFileW, path, INVALID_HANDLE_VALUE,
                             CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return handle != INVALID_HANDLE_VALUE;
      }))
    return LastSystemError(path);
  (void)SYSTEM_CALL_MADE(CloseHandle, path, FALSE, CloseHandle(handle));
  return Status::Ok();
}

Status CopyPermissions(std::string_view from, std::string_view to) {
  const DWORD attributes = Attributes(from);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const SystemError error = LastSystemError(from);
    return error.NotFound() ? Status::Ok() : Status(error);
  }
  // Hidden, system and not indexed stay as the operator set them. The new
  // file is marked for the next backup, as any changed file is; a
  // read-only one is never replaced (MayPutInPlace).
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD wanted = (attributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
  std::wstring wide = WidePath(to);
  if (wide.empty()) return DeviceRefused(to);
  if (!SYSTEM_CALL(SetFileAttributesW, to, FALSE, SetFileAttributesW(wide.c_str(), wanted))) return LastSystemError(to);
  return Status::Ok();
}

MoveStatus MoveNoReplace(std::string_view from, std::string_view to) {
  std::wstring source = WidePath(from);
  std::wstring target = WidePath(to);
  if (source.empty() || target.empty()) return MoveStatus{MoveResult::kFailed, DeviceRefused(to)};
  // Without MOVEFILE_REPLACE_EXISTING the file system refuses an existing
  // target in the same step as the move, so no other run can slip between.
  if (TryWhileHeld(to, {&source, &target}, [&] {
        return SYSTEM_CALL(MoveFileExW, to, FALSE,
                           MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) != 0;
      })) {
    JournalMove(from, to);
    JournalFolderSync(PathFolder(to));
    return MoveStatus{MoveResult::kMoved, {}};
  }
  SystemError error = LastSystemError(to);
  // A taken name is told as such whatever else failed, as on POSIX.
  if (error.code == ERROR_ALREADY_EXISTS || error.code == ERROR_FILE_EXISTS || Exists(to))
    return MoveStatus{MoveResult::kTargetExists, std::move(error)};
  return MoveStatus{MoveResult::kFailed, std::move(error)};
}

// The system writes a move through to the disk itself (MOVEFILE_WRITE_THROUGH).
Status SyncFolder(std::string_view) { return Status::Ok(); }

// A path with a drive letter sets the current drive as well.
Status SetCurrentFolder(std::string_view path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return DeviceRefused(path);
  if (!SYSTEM_CALL(SetCurrentDirectoryW, path, FALSE, SetCurrentDirectoryW(wide.c_str()))) return LastSystemError(path);
  return Status::Ok();
}

Status ProbeCreateIn(std::string_view folder) {
  const DWORD attributes = Attributes(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Status::Ok();
  // A file made in a folder that is not there, or in a file, is refused
  // as a path not found, whatever the folder's own look-up said.
  return SystemErrorOf(ERROR_PATH_NOT_FOUND, folder);
}

Result<std::string> CurrentFolder() {
  DWORD size = SYSTEM_CALL(GetCurrentDirectoryW, "", 0, GetCurrentDirectoryW(0, nullptr));
  if (size == 0) return LastSystemError("");
  std::wstring buffer(size, L'\0');
  DWORD length = SYSTEM_CALL(GetCurrentDirectoryW, "", 0, GetCurrentDirectoryW(size, buffer.data()));
  if (length == 0) return LastSystemError("");
  if (length >= size) return RefusedByLayer("", "the current folder changed while it was asked for");
  buffer.resize(length);
  return Narrow(buffer);
}

Result<std::vector<FolderEntry>> ListFolder(std::string_view path) {
  std::wstring pattern = WidePath(path);
  if (!pattern.empty() && !IsSeparator(pattern.back()) && pattern.back() != L':') pattern.push_back(L'\\');
  pattern.push_back(L'*');
  WIN32_FIND_DATAW data;
  HANDLE find = SYSTEM_CALL(
      FindFirstFileExW, path, INVALID_HANDLE_VALUE,
      FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0));
  if (find == INVALID_HANDLE_VALUE) {
    SystemError error = LastSystemError(path);
    // A drive's root lists no "." entry, so an empty one finds nothing.
    if (error.code == ERROR_FILE_NOT_FOUND && IsFolder(path)) return std::vector<FolderEntry>{};
    return error;
  }
  std::vector<FolderEntry> entries;
  bool more = true;
  while (more) {
    std::wstring_view name(data.cFileName);
    if (name != L"." && name != L"..") {
      FolderEntry entry;
      entry.hidden = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
      bool lossy = false;
      entry.name = Narrow(name, &lossy);
      // A name with no ANSI form could not be opened again by it; the short
      // name, where the file system keeps one, can.
      if (lossy && data.cAlternateFileName[0] != L'\0') entry.name = Narrow(data.cAlternateFileName);
      entry.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entries.push_back(std::move(entry));
    }
    more = SYSTEM_CALL(FindNextFileW, path, FALSE, FindNextFileW(find, &data)) != 0;
  }
  // A listing cut short is no listing: only the end of the entries ends it.
  const SystemError ended = LastSystemError(path);
  (void)SYSTEM_CALL_MADE(FindClose, path, FALSE, FindClose(find));
  if (ended.code != ERROR_NO_MORE_FILES) return ended;
  SortByName(entries);
  return entries;
}

// The system matches names by its own upper-case table, and takes no
// notice of trailing dots and blanks.
std::string NameKey(std::string_view name) {
  std::wstring wide = Wide(name);
  while (!wide.empty() && (wide.back() == L'.' || wide.back() == L' ')) wide.pop_back();
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Narrow(wide);
}

Result<FolderId> IdentifyFolder(std::string_view path) {
  HANDLE handle = OpenForAttributes(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return LastSystemError(path);
  OwnedHandle<HandleKind::kFile> held(reinterpret_cast<std::intptr_t>(handle));
  BY_HANDLE_FILE_INFORMATION info;
  if (!SYSTEM_CALL(GetFileInformationByHandle, path, FALSE, GetFileInformationByHandle(handle, &info)))
    return LastSystemError(path);
  return FolderId{info.dwVolumeSerialNumber,
                  static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

Result<FileTime> LastWriteTime(std::string_view path) {
  auto time = LastWriteFileTime(path);
  if (!time) return LastSystemError(path);
  auto ticks = Ticks(*time);
  if (!ticks) return RefusedByLayer(path, "a time past what the layer can count");
  std::int64_t since = *ticks - kTicksTo1970;
  std::int64_t seconds = since / kTicksPerSecond;
  std::int64_t rest = since % kTicksPerSecond;
  if (rest < 0) {
    --seconds;
    rest += kTicksPerSecond;
  }
  return FileTime{seconds, rest * 100};
}

Status SetLastWriteTime(std::string_view path, FileTime time) {
  auto written = AsFileTime(time);
  if (!written) return RefusedByLayer(path, "a time the file system cannot keep");
  HANDLE handle = OpenForAttributes(path, FILE_WRITE_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return LastSystemError(path);
  OwnedHandle<HandleKind::kFile> held(reinterpret_cast<std::intptr_t>(handle));
  if (!SYSTEM_CALL(SetFileTime, path, FALSE, SetFileTime(handle, nullptr, nullptr, &*written)))
    return LastSystemError(path);
  return Status::Ok();
}

Result<std::uint32_t> PackedLastWriteTime(std::string_view path) {
  auto time = LastWriteFileTime(path);
  if (!time) return LastSystemError(path);
  SYSTEMTIME universal;
  SYSTEMTIME local;
  // The zone's rule for that date, as the file's own wall-clock time.
  if (!FileTimeToSystemTime(&*time, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return PackDosTime(WallClock{});
  return PackDosTime(WallClock{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond});
}

// OpenFolder ------------------------------------------------------------------------------

// The walk's folder goes by its path here: the system matches case itself,
// and a listing already carries each entry's attributes. No handle is
// opened, so the path-based calls answer (platform_common.cc).
std::intptr_t OpenFolderHandle(std::string_view) { return -1; }
std::intptr_t OpenSubfolderHandle(std::intptr_t, std::string_view, std::string_view) { return -1; }
Result<FolderId> IdentifyFolderHandle(std::intptr_t, std::string_view path) { return IdentifyFolder(path); }
std::optional<bool> FolderHolds(std::intptr_t, std::string_view path, std::string_view name) {
  return Exists(std::string(path) + std::string(name));
}
Result<std::vector<FolderEntry>> ListFolderHandle(std::intptr_t, std::string_view path) { return ListFolder(path); }

// Clock and process --------------------------------------------------------------------------

std::int64_t ReadClock() {
  if (auto fixed = FixedClockForTesting()) return *fixed;
  SYSTEMTIME local;
  GetLocalTime(&local);
  if (auto seconds = SecondsSince1970(local)) return *seconds;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (Ticks(now).value_or(kTicksTo1970) - kTicksTo1970) / kTicksPerSecond;
}

// CommandLineText: platform/windows/program_file.cc.

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return SplitArguments(CommandLineText(argc, argv));
}

// WriteStandardText: platform/windows/console_text.cc.

// A PUB_DIR on a drive with no disk in it would otherwise raise the "no
// disk" box and hold the run, and with it the host's queue, until someone
// clicks; a crash would wait on its report box. With these bits the call
// simply fails (or the process ends). Bits already set are kept; programs
// the run starts inherit them.
void QuietSystemErrors() {
  constexpr UINT kQuiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX;
  SetErrorMode(SetErrorMode(kQuiet) | kQuiet);
}

void ReserveWorkingMemory() {}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

// Station lock -------------------------------------------------------------------------------

namespace {

// One name for every spelling of the home folder: its full path as the
// system matches names, hashed to fit a mutex name.
std::wstring StationMutexName(std::string_view home) {
  std::wstring wide = WidePath(home.empty() ? std::string_view(".") : home);
  std::wstring full(32768, L'\0');
  DWORD length = SYSTEM_CALL(GetFullPathNameW, home, 0,
                             GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  if (length == 0 || length >= full.size()) return {};
  full.resize(length);
  while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
  for (wchar_t& c : full)
    if (c == L'/') c = L'\\';
  CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : full) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t name[64];
  swprintf(name, 64, L"Local\\Vellumix-station-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

Result<StationLock> StationLock::Acquire(std::string_view home, std::chrono::milliseconds wait) {
  if (auto fixed = LockWaitForTesting()) wait = *fixed;
  std::wstring name = StationMutexName(home);
  if (name.empty()) return LastSystemError(home);
  // A named mutex leaves nothing in the station, and the system gives it up
  // when its holder dies (the next waiter sees WAIT_ABANDONED).
  HANDLE mutex = SYSTEM_CALL(CreateMutexW, home, nullptr, CreateMutexW(nullptr, FALSE, name.c_str()));
  if (mutex == nullptr) return LastSystemError(home);
  StationLock lock;
  const DWORD waited = SYSTEM_CALL(
      WaitForSingleObject, home, WAIT_FAILED,
      WaitForSingleObject(mutex, static_cast<DWORD>(std::min<long long>(wait.count(), INFINITE - 1))));
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    lock.handle_.Reset(reinterpret_cast<std::intptr_t>(mutex));
    return lock;
  }
  const SystemError refused = waited == WAIT_TIMEOUT ? LockHeld(home) : LastSystemError(home);
  (void)SYSTEM_CALL_MADE(CloseHandle, home, FALSE, CloseHandle(mutex));
  return refused;
}

// Shared library ---------------------------------------------------------------------------

std::string LibraryPathBesideProgram(std::string_view host_name) {
  return Narrow(windows::LibraryInProgramFolder(windows::ProgramPath(), Wide(host_name)));
}

Result<std::string> MakeScratchFolder() {
  std::wstring temp(MAX_PATH + 1, L'\0');
  DWORD length = SYSTEM_CALL(GetTempPathW, "", 0, GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
  if (length == 0) return LastSystemError("");
  if (length >= temp.size()) return RefusedByLayer("", "the folder for temporary files has too long a path");
  temp.resize(length);
  // The process id and a tick count tell folders apart; a name taken is
  // passed over, never reused.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::wstring folder = temp + L"vellumix." + std::to_wstring(GetCurrentProcessId()) + L"." +
                          std::to_wstring(GetTickCount() + attempt);
    const std::string narrow = Narrow(folder);
    if (SYSTEM_CALL(CreateDirectoryW, narrow, FALSE, CreateDirectoryW(folder.c_str(), nullptr))) return narrow;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return LastSystemError(narrow);
  }
  return RefusedByLayer(Narrow(temp), "every name tried for a scratch folder was taken");
}

Status RemoveFolder(std::string_view path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return DeviceRefused(path);
  if (!SYSTEM_CALL(RemoveDirectoryW, path, FALSE, RemoveDirectoryW(wide.c_str()))) return LastSystemError(path);
  return Status::Ok();
}

Result<SharedLibrary> SharedLibrary::Load(std::string_view host_name) {
  std::wstring name = Wide(host_name);
  if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos)
    return RefusedByLayer(host_name, "not a bare file name");
  std::wstring path = windows::LibraryInProgramFolder(windows::ProgramPath(), name);
  SharedLibrary library;
  HMODULE module = nullptr;
  if (!path.empty() && Attributes(Narrow(path), path) != INVALID_FILE_ATTRIBUTES) {
    library.path_ = Narrow(path);
    // Its own dependencies come from its folder and the system's, too.
    module = SYSTEM_CALL(LoadLibraryExW, library.path_, nullptr,
                         LoadLibraryExW(path.c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    // Windows 7 without update KB2533623 (and Vista) knows no such flags
    // and refuses the call: the same file, by the same absolute path, the
    // old way, so that announcements go on there.
    if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
      module = static_cast<HMODULE>(windows::LoadByAbsolutePath(path));
  } else {
    library.path_ = std::string(host_name);
    // The default directories are the program's folder, System32 and
    // folders added for the process: not the current folder, nor PATH. A
    // system too old for these flags refuses the call, and only the
    // program's own folder counts there.
    module = SYSTEM_CALL(LoadLibraryExW, library.path_, nullptr,
                         LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
  }
  // "%1 is not a valid Win32 application": a library built for 32 bits.
  if (module == nullptr) return LastSystemError(library.path_);
  library.handle_.Reset(reinterpret_cast<std::intptr_t>(module));
  return library;
}

Result<void*> SharedLibrary::Symbol(const char* name) const {
  if (!handle_.held()) return RefusedByLayer(path_, "not loaded");
  FARPROC address = SYSTEM_CALL(GetProcAddress, path_, nullptr,
                                GetProcAddress(reinterpret_cast<HMODULE>(handle_.get()), name));
  if (address == nullptr) return LastSystemError(path_);
  void* symbol = nullptr;
  static_assert(sizeof symbol == sizeof address);
  std::memcpy(&symbol, &address, sizeof symbol);
  return symbol;
}

// File -------------------------------------------------------------------------------------

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile count in 32 bits.
constexpr std::size_t kMaxChunk = 1u << 30;

// A handle on a regular file, or why there is none: a folder or anything
// else the system can open under a name (a device, a pipe) is treated as
// missing.
Result<std::intptr_t> OpenHandle(std::string_view path, DWORD access, DWORD disposition) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return DeviceRefused(path);
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!TryWhileHeld(path, {&wide}, [&] {
        handle = SYSTEM_CALL(CreateFileW, path, INVALID_HANDLE_VALUE,
                             CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
        return handle != INVALID_HANDLE_VALUE;
      })) {
    // A folder under the name is refused as access denied: told as the
    // folder it is, in the words POSIX gets.
    const SystemError refused = LastSystemError(path);
    const DWORD attributes = Attributes(path, wide);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return NoPlainFile(path, true);
    return refused;
  }
  OwnedHandle<HandleKind::kFile> held(reinterpret_cast<std::intptr_t>(handle));
  // A file made new here is a regular file: only one that was there is
  // looked at. A new one refused after its making would stay behind.
  if (disposition == CREATE_NEW) return held.Release();
  BY_HANDLE_FILE_INFORMATION info;
  if (SYSTEM_CALL(GetFileType, path, FILE_TYPE_UNKNOWN, GetFileType(handle)) != FILE_TYPE_DISK ||
      !SYSTEM_CALL(GetFileInformationByHandle, path, FALSE, GetFileInformationByHandle(handle, &info)))
    return NoPlainFile(path, false);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NoPlainFile(path, true);
  return held.Release();
}

}  // namespace

Result<OpenedFile> OpenFileHandle(std::string_view path, File::Opening how) {
  Result<std::intptr_t> handle = how == File::Opening::kRead      ? OpenHandle(path, GENERIC_READ, OPEN_EXISTING)
                                 : how == File::Opening::kCreate ? OpenHandle(path, GENERIC_WRITE, CREATE_ALWAYS)
                                                                 : OpenHandle(path, GENERIC_WRITE, CREATE_NEW);
  if (!handle) return handle.error();
  return OpenedFile{*handle, -1};
}

std::int64_t ReadFromHandle(std::intptr_t handle, std::string_view path, void* buffer, std::size_t size) {
  DWORD count = 0;
  if (!SYSTEM_CALL(ReadFile, path, FALSE,
                   ReadFile(AsHandle(handle), buffer, static_cast<DWORD>(std::min(size, kMaxChunk)), &count, nullptr)))
    return -1;
  return static_cast<std::int64_t>(count);
}

std::int64_t WriteToHandle(std::intptr_t handle, std::string_view path, const void* data, std::size_t size) {
  DWORD count = 0;
  if (!SYSTEM_CALL(WriteFile, path, FALSE,
                   WriteFile(AsHandle(handle), data, static_cast<DWORD>(std::min(size, kMaxChunk)), &count, nullptr)))
    return -1;
  return static_cast<std::int64_t>(count);
}

bool FlushHandle(std::intptr_t handle, std::string_view path) {
  return SYSTEM_CALL(FlushFileBuffers, path, FALSE,
                     DiskFlushSkippedForTesting() ? TRUE : FlushFileBuffers(AsHandle(handle))) != 0;
}

Status SetHandleTime(std::intptr_t handle, std::string_view path, FileTime time) {
  auto written = AsFileTime(time);
  if (!written) return RefusedByLayer(path, "a time the file system cannot keep");
  if (!SYSTEM_CALL(SetFileTime, path, FALSE, SetFileTime(AsHandle(handle), nullptr, nullptr, &*written)))
    return LastSystemError(path);
  return Status::Ok();
}

bool SeekHandle(std::intptr_t handle, std::string_view path, std::int64_t offset) {
  LARGE_INTEGER start;
  start.QuadPart = offset;
  return SYSTEM_CALL(SetFilePointerEx, path, FALSE, SetFilePointerEx(AsHandle(handle), start, nullptr, FILE_BEGIN)) !=
         0;
}

bool CloseHandleOf(std::intptr_t handle, std::string_view path) {
  return SYSTEM_CALL_MADE(CloseHandle, path, FALSE, CloseHandle(AsHandle(handle))) != 0;
}

// The system writes back on its own; a flush waits for the rest.
void StartWritingOut(std::intptr_t, std::string_view, std::int64_t, std::int64_t) {}

namespace {

// Takes back the `count` bytes a refused append left at the end of the file
// (a full disk may take part of a write). The append handle cannot cut the
// file, so a handle of its own does; another run's append that came after
// them is as unlikely as a disk that took its bytes while refusing these.
void TakeBackAppend(std::string_view path, DWORD count) {
  if (count == 0) return;
  Result<std::intptr_t> opened = OpenHandle(path, GENERIC_WRITE, OPEN_EXISTING);
  if (!opened) return;
  OwnedHandle<HandleKind::kFile> held(*opened);
  const HANDLE handle = AsHandle(*opened);
  LARGE_INTEGER size;
  if (SYSTEM_CALL(GetFileSizeEx, path, FALSE, GetFileSizeEx(handle, &size)) && size.QuadPart >= count) {
    LARGE_INTEGER end;
    end.QuadPart = size.QuadPart - count;
    if (SYSTEM_CALL(SetFilePointerEx, path, FALSE, SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)))
      (void)SYSTEM_CALL(SetEndOfFile, path, FALSE, SetEndOfFile(handle));
  }
}

}  // namespace

Result<std::uint64_t> AppendWhole(std::string_view path, std::string_view bytes) {
  if (bytes.size() > kMaxChunk) return RefusedByLayer(path, "more than one write can take");
  // Append access alone: the system puts every write at the end of the
  // file, in one step with respect to other appenders.
  Result<std::intptr_t> opened = OpenHandle(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_ALWAYS);
  if (!opened) return opened.error();
  OwnedHandle<HandleKind::kFile> held(*opened);
  const HANDLE handle = AsHandle(*opened);
  DWORD count = 0;
  if (!SYSTEM_CALL(WriteFile, path, FALSE,
                   WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr)) ||
      count != bytes.size()) {
    const SystemError refused = count == 0 && GetLastError() != ERROR_SUCCESS ? LastSystemError(path)
                                                                              : SystemErrorOf(ERROR_DISK_FULL, path);
    held.Reset();
    TakeBackAppend(path, count);
    return refused;
  }
  LARGE_INTEGER size;
  if (!SYSTEM_CALL(GetFileSizeEx, path, FALSE, GetFileSizeEx(handle, &size))) return LastSystemError(path);
  if (static_cast<std::uint64_t>(size.QuadPart) < bytes.size())
    return RefusedByLayer(path, "the file ends before the bytes appended to it");
  const std::uint64_t end = static_cast<std::uint64_t>(size.QuadPart);
  JournalFileAppend(path, end - bytes.size());
  return end;
}

}  // namespace vellumix::platform
