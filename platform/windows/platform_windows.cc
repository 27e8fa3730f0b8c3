// The platform layer on Windows, through the wide-character Win32 API. The
// host's paths and command line are text in the ANSI code page; they are
// widened here and nowhere else. Windows itself takes both separators and
// matches names without regard to case, so paths need little work.
#include "platform/command_line.h"
#include "platform/dos_time.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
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

// A system call of the table refused by a test, as the system would refuse it.
bool SystemCallRefused(SystemCall call) {
  int code = SystemCallFault(call);
  if (code == 0) return false;
  SetLastError(static_cast<DWORD>(code));
  return true;
}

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

namespace {

using testing::Operation;

// A fault a test injects at the level of an operation, told as an I/O error.
// Inlined always, so that the programs, whose seams are empty, keep no trace
// of it even unoptimised.
[[gnu::always_inline]] inline bool Injected(Operation op, std::string_view path) {
  if (!FaultInjected(op, path)) return false;
  SetLastError(ERROR_IO_DEVICE);
  return true;
}

// Whether access to the files named is denied for good: a folder or a
// read-only file stands there, which no waiting mends. Windows answers both
// as it answers a file another program holds.
bool DeniedForGood(std::initializer_list<const std::wstring*> paths) {
  for (const std::wstring* path : paths) {
    const DWORD attributes = GetFileAttributesW(path->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
      return true;
  }
  return false;
}

// Calls `attempt` (true on success, the last error set on failure) again
// while another program holds the file, or one of the files, at `paths`.
template <typename Attempt>
bool TryWhileHeld(std::initializer_list<const std::wstring*> paths, Attempt attempt) {
  return platform::TryWhileHeld(attempt, [paths](int code) {
    return static_cast<DWORD>(code) == ERROR_ACCESS_DENIED && DeniedForGood(paths);
  });
}

// The words for a path that names a device: no call is made for it.
SystemError DeviceRefused(std::string_view path) { return RefusedByLayer(path, "names a device, not a file"); }

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns
// 1 Jan 1970 counted from 1 Jan 1601, the FILETIME epoch.
constexpr std::int64_t kTicksTo1970 = 116'444'736'000'000'000;

std::wstring Wide(std::string_view text) { return windows::WideFromAnsi(text); }

// `lossy` tells the caller that a character had no ANSI form.
std::string Narrow(std::wstring_view text, bool* lossy = nullptr) { return windows::AnsiFromWide(text, lossy); }

// A name the host could never open as a file: a device name in any of its
// components. Opening COM1 would reach a serial port, perhaps the TNC's.
bool NamesADevice(std::string_view path) {
  for (std::string_view component : PathComponents(path))
    if (IsDeviceName(component)) return true;
  return false;
}

// Empty, so that every call fails, for a path that names a device.
std::wstring WidePath(std::string_view path) {
  if (NamesADevice(path)) return {};
  return Wide(NativePath(path));
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

DWORD Attributes(std::string_view path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return INVALID_FILE_ATTRIBUTES;
  return SYSTEM_CALL(GetFileAttributesW, INVALID_FILE_ATTRIBUTES, GetFileAttributesW(wide.c_str()));
}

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
  if (wide.empty() ||
      !SYSTEM_CALL(GetFileAttributesExW, FALSE, GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)))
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
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  // Backup semantics let a folder be opened as well as a file.
  return SYSTEM_CALL(CreateFileW, INVALID_HANDLE_VALUE,
                     CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

#ifdef VELLUMIX_TEST_SEAMS
// The system matches case itself: no names are kept.
void testing::ForgetFolderListings() {}
#endif

std::string NativePath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

bool Exists(std::string_view path) {
  if (Injected(Operation::kQuery, path)) return false;
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return false;
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status DeleteFile(std::string_view path) {
  if (Injected(Operation::kDelete, path)) return LastSystemError(path);
  std::wstring wide = WidePath(path);
  if (wide.empty()) return DeviceRefused(path);
  if (!TryWhileHeld({&wide}, [&] { return SYSTEM_CALL(DeleteFileW, FALSE, DeleteFileW(wide.c_str())) != 0; }))
    return LastSystemError(path);
  return Status::Ok();
}

Status ReplaceFile(std::string_view from, std::string_view to) {
  if (Injected(Operation::kReplace, to)) return LastSystemError(to);
  std::wstring source = WidePath(from);
  std::wstring target = WidePath(to);
  if (source.empty() || target.empty()) return DeviceRefused(to);
  // Written through: the move is on the disk when the call returns.
  JournalMove(from, to);
  JournalFolderSync(PathFolder(to));
  if (!TryWhileHeld({&source, &target}, [&] {
        return SYSTEM_CALL(MoveFileExW, FALSE,
                           MoveFileExW(source.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0;
      }))
    return LastSystemError(to);
  return Status::Ok();
}

MoveStatus MoveNoReplace(std::string_view from, std::string_view to) {
  if (Injected(Operation::kMove, to)) return MoveStatus{MoveResult::kFailed, LastSystemError(to)};
  std::wstring source = WidePath(from);
  std::wstring target = WidePath(to);
  if (source.empty() || target.empty()) return MoveStatus{MoveResult::kFailed, DeviceRefused(to)};
  // Without MOVEFILE_REPLACE_EXISTING the file system refuses an existing
  // target in the same step as the move, so no other run can slip between.
  if (TryWhileHeld({&source, &target}, [&] {
        return SYSTEM_CALL(MoveFileExW, FALSE, MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) !=
               0;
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
Status SyncFolder(std::string_view folder) {
  if (Injected(Operation::kSync, folder)) return LastSystemError(folder);
  return Status::Ok();
}

// A path with a drive letter sets the current drive as well.
Status SetCurrentFolder(std::string_view path) {
  if (Injected(Operation::kSetCurrentFolder, path)) return LastSystemError(path);
  std::wstring wide = WidePath(path);
  if (wide.empty()) return DeviceRefused(path);
  if (!SYSTEM_CALL(SetCurrentDirectoryW, FALSE, SetCurrentDirectoryW(wide.c_str()))) return LastSystemError(path);
  return Status::Ok();
}

std::string CurrentFolder() {
  if (FaultInjected(Operation::kQuery, ".")) return {};
  DWORD size = SYSTEM_CALL(GetCurrentDirectoryW, 0, GetCurrentDirectoryW(0, nullptr));
  if (size == 0) return {};
  std::wstring buffer(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, buffer.data());
  if (length == 0 || length >= size) return {};
  buffer.resize(length);
  return Narrow(buffer);
}

Result<std::vector<FolderEntry>> ListFolder(std::string_view path) {
  if (Injected(Operation::kList, path)) return LastSystemError(path);
  std::wstring pattern = WidePath(path);
  if (!pattern.empty() && !IsSeparator(pattern.back()) && pattern.back() != L':') pattern.push_back(L'\\');
  pattern.push_back(L'*');
  WIN32_FIND_DATAW data;
  HANDLE find = SYSTEM_CALL(
      FindFirstFileExW, INVALID_HANDLE_VALUE,
      FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0));
  if (find == INVALID_HANDLE_VALUE) {
    SystemError error = LastSystemError(path);
    // A drive's root lists no "." entry, so an empty one finds nothing.
    if (error.code == ERROR_FILE_NOT_FOUND && IsFolder(path)) return std::vector<FolderEntry>{};
    return error;
  }
  std::vector<FolderEntry> entries;
  do {
    std::wstring_view name(data.cFileName);
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    entry.hidden = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    bool lossy = false;
    entry.name = Narrow(name, &lossy);
    // A name with no ANSI form could not be opened again by it; the short
    // name, where the file system keeps one, can.
    if (lossy && data.cAlternateFileName[0] != L'\0') entry.name = Narrow(data.cAlternateFileName);
    entry.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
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

// The walk's folder goes by its path here: the system matches case itself,
// and a listing already carries each entry's attributes.
OpenFolder OpenFolder::Open(std::string_view path) {
  OpenFolder folder;
  folder.path_ = path;
  return folder;
}

OpenFolder OpenFolder::Enter(std::string_view name) const {
  OpenFolder folder;
  folder.path_ = path_;
  folder.path_ += name;
  folder.path_ += '\\';
  return folder;
}

std::optional<FolderId> OpenFolder::Id() const { return IdentifyFolder(path_.empty() ? "." : path_); }

bool OpenFolder::Has(std::string_view name) { return Exists(path_ + std::string(name)); }

Result<std::vector<FolderEntry>> OpenFolder::List() { return ListFolder(path_); }

std::optional<FolderId> IdentifyFolder(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return std::nullopt;
  HANDLE handle = OpenForAttributes(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = SYSTEM_CALL(GetFileInformationByHandle, FALSE, GetFileInformationByHandle(handle, &info)) != 0;
  CloseHandle(handle);
  if (!ok) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber,
                  static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

std::optional<FileTime> LastWriteTime(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return std::nullopt;
  auto time = LastWriteFileTime(path);
  if (!time) return std::nullopt;
  auto ticks = Ticks(*time);
  if (!ticks) return std::nullopt;
  std::int64_t since = *ticks - kTicksTo1970;
  std::int64_t seconds = since / kTicksPerSecond;
  std::int64_t rest = since % kTicksPerSecond;
  if (rest < 0) {
    --seconds;
    rest += kTicksPerSecond;
  }
  return FileTime{seconds, rest * 100};
}

namespace {

std::optional<FILETIME> AsFileTime(FileTime time) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kTicksPerSecond - kTicksTo1970 / kTicksPerSecond;
  if (time.seconds < -kTicksTo1970 / kTicksPerSecond || time.seconds >= kLimit) return std::nullopt;
  std::int64_t ticks = kTicksTo1970 + time.seconds * kTicksPerSecond + time.nanoseconds / 100;
  if (ticks < 0) return std::nullopt;
  return FromTicks(ticks);
}

}  // namespace

bool SetLastWriteTime(std::string_view path, FileTime time) {
  if (FaultInjected(Operation::kSetTime, path)) return false;
  auto written = AsFileTime(time);
  if (!written) return false;
  HANDLE handle = OpenForAttributes(path, FILE_WRITE_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = SYSTEM_CALL(SetFileTime, FALSE, SetFileTime(handle, nullptr, nullptr, &*written)) != 0;
  CloseHandle(handle);
  return ok;
}

std::optional<std::uint32_t> PackedLastWriteTime(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return std::nullopt;
  auto time = LastWriteFileTime(path);
  if (!time) return std::nullopt;
  SYSTEMTIME universal;
  SYSTEMTIME local;
  // The zone's rule for that date, as the file's own wall-clock time.
  if (!FileTimeToSystemTime(&*time, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return PackDosTime(WallClock{});
  return PackDosTime(WallClock{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond});
}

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

// Station lock -------------------------------------------------------------------

void ReleaseLock(std::intptr_t handle) {
  HANDLE mutex = AsHandle(handle);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

namespace {

// One name for every spelling of the home folder: its full path as the
// system matches names, hashed to fit a mutex name.
std::wstring StationMutexName(std::string_view home) {
  std::wstring wide = WidePath(home.empty() ? std::string_view(".") : home);
  std::wstring full(32768, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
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

StationLock StationLock::Acquire(std::string_view home, std::chrono::milliseconds wait) {
  StationLock lock;
  if (FaultInjected(Operation::kLock, home)) return lock;
  if (auto fixed = LockWaitForTesting()) wait = *fixed;
  std::wstring name = StationMutexName(home);
  if (name.empty()) return lock;
  // A named mutex leaves nothing in the station, and the system gives it up
  // when its holder dies (the next waiter sees WAIT_ABANDONED).
  HANDLE mutex = SYSTEM_CALL(CreateMutexW, nullptr, CreateMutexW(nullptr, FALSE, name.c_str()));
  if (mutex == nullptr) return lock;
  DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(std::min<long long>(wait.count(), INFINITE - 1)));
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return lock;
  }
  lock.handle_ = reinterpret_cast<std::intptr_t>(mutex);
  return lock;
}

// Shared library -------------------------------------------------------------

void ReleaseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

std::string LibraryPathBesideProgram(std::string_view host_name) {
  return Narrow(windows::LibraryInProgramFolder(windows::ProgramPath(), Wide(host_name)));
}

std::string MakeScratchFolder() {
  std::wstring temp(MAX_PATH + 1, L'\0');
  DWORD length = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
  if (length == 0 || length >= temp.size()) return {};
  temp.resize(length);
  // The process id and a tick count tell folders apart; a name taken is
  // passed over, never reused.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::wstring folder = temp + L"vellumix." + std::to_wstring(GetCurrentProcessId()) + L"." +
                          std::to_wstring(GetTickCount() + attempt);
    if (SYSTEM_CALL(CreateDirectoryW, FALSE, CreateDirectoryW(folder.c_str(), nullptr))) return Narrow(folder);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

bool RemoveFolder(std::string_view path) {
  return SYSTEM_CALL(RemoveDirectoryW, FALSE, RemoveDirectoryW(WidePath(path).c_str())) != 0;
}

SharedLibrary SharedLibrary::Load(std::string_view host_name) {
  SharedLibrary library;
  if (FaultInjected(Operation::kLoadLibrary, host_name)) return library;
  std::wstring name = Wide(host_name);
  if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) return library;
  std::wstring path = windows::LibraryInProgramFolder(windows::ProgramPath(), name);
  if (!path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // Its own dependencies come from its folder and the system's, too.
    library.handle_ = SYSTEM_CALL(LoadLibraryExW, nullptr,
                                  LoadLibraryExW(path.c_str(), nullptr,
                                                 LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    // Windows 7 without update KB2533623 (and Vista) knows no such flags
    // and refuses the call: the same file, by the same absolute path, the
    // old way, so that announcements go on there.
    if (library.handle_ == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
      library.handle_ = windows::LoadByAbsolutePath(path);
    return library;
  }
  // The default directories are the program's folder, System32 and folders
  // added for the process: not the current folder, nor PATH. A system too
  // old for these flags refuses the call, and only the program's own folder
  // counts there.
  library.handle_ =
      SYSTEM_CALL(LoadLibraryExW, nullptr, LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
  return library;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  void* symbol = nullptr;
  static_assert(sizeof symbol == sizeof address);
  std::memcpy(&symbol, &address, sizeof symbol);
  return symbol;
}

// File -------------------------------------------------------------------------

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile count in 32 bits.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

void CloseFileHandle(std::intptr_t handle) {
  NoteClosedFile(handle);
  CloseHandle(AsHandle(handle));
}

namespace {

// Regular files only: a folder or anything else the system can open under a
// name (a device, a pipe) is treated as missing.
bool IsDiskFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A handle, or -1 with `error` told why.
std::intptr_t OpenHandle(std::string_view path, DWORD access, DWORD disposition, SystemError& error) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) {
    error = DeviceRefused(path);
    return -1;
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!TryWhileHeld({&wide}, [&] {
        handle = SYSTEM_CALL(CreateFileW, INVALID_HANDLE_VALUE,
                             CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
        return handle != INVALID_HANDLE_VALUE;
      })) {
    error = LastSystemError(path);
    return -1;
  }
  if (!IsDiskFile(handle)) {
    error = RefusedByLayer(path, "not a regular file");
    CloseHandle(handle);
    return -1;
  }
  return reinterpret_cast<std::intptr_t>(handle);
}

}  // namespace

File File::OpenForReading(std::string_view path) {
  File file;
  file.path_ = path;
  if (Injected(Operation::kOpen, path)) {
    file.Fail();
    return file;
  }
  file.handle_ = OpenHandle(path, GENERIC_READ, OPEN_EXISTING, file.error_);
  if (file.is_open()) NoteOpenFile(file.handle_, path);
  return file;
}

File File::Create(std::string_view path) {
  File file;
  file.path_ = path;
  if (Injected(Operation::kCreate, path)) {
    file.Fail();
    return file;
  }
  file.handle_ = OpenHandle(path, GENERIC_WRITE, CREATE_ALWAYS, file.error_);
  if (file.is_open()) NoteOpenFile(file.handle_, path);
  return file;
}

File File::CreateNew(std::string_view path) {
  File file;
  file.path_ = path;
  if (Injected(Operation::kCreate, path)) {
    file.Fail();
    return file;
  }
  file.handle_ = OpenHandle(path, GENERIC_WRITE, CREATE_NEW, file.error_);
  if (file.is_open()) NoteOpenFile(file.handle_, path);
  return file;
}

namespace {

// Takes back the `count` bytes a refused append left at the end of the file
// (a full disk may take part of a write). The append handle cannot cut the
// file, so a handle of its own does; another run's append that came after
// them is as unlikely as a disk that took its bytes while refusing these.
void TakeBackAppend(std::string_view path, DWORD count) {
  if (count == 0) return;
  SystemError ignored;
  std::intptr_t handle = OpenHandle(path, GENERIC_WRITE, OPEN_EXISTING, ignored);
  if (handle == -1) return;
  LARGE_INTEGER size;
  if (GetFileSizeEx(AsHandle(handle), &size) && size.QuadPart >= count) {
    LARGE_INTEGER end;
    end.QuadPart = size.QuadPart - count;
    if (SetFilePointerEx(AsHandle(handle), end, nullptr, FILE_BEGIN)) SetEndOfFile(AsHandle(handle));
  }
  CloseHandle(AsHandle(handle));
}

}  // namespace

std::optional<std::uint64_t> AppendWhole(std::string_view path, std::string_view bytes) {
  if (FaultInjected(Operation::kCreate, path) || bytes.size() > kMaxChunk) return std::nullopt;
  // Append access alone: the system puts every write at the end of the
  // file, in one step with respect to other appenders.
  // A journal line that cannot be written is left unwritten, whatever the reason.
  SystemError ignored;
  std::intptr_t handle =
      OpenHandle(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_ALWAYS, ignored);
  if (handle == -1) return std::nullopt;
  NoteOpenFile(handle, path);
  struct Held {
    std::intptr_t handle;
    ~Held() { CloseFileHandle(handle); }
  } held{handle};
  if (FaultInjectedOnFile(Operation::kWrite, handle)) return std::nullopt;
  DWORD count = 0;
  if (!WriteFile(AsHandle(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) ||
      count != bytes.size()) {
    TakeBackAppend(path, count);
    return std::nullopt;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle), &size) || static_cast<std::uint64_t>(size.QuadPart) < bytes.size())
    return std::nullopt;
  const std::uint64_t end = static_cast<std::uint64_t>(size.QuadPart);
  JournalFileAppend(handle, end - bytes.size());
  return end;
}

std::int64_t File::Read(void* buffer, std::size_t size) {
  if (FaultInjectedOnFile(Operation::kRead, handle_)) {
    SetLastError(ERROR_IO_DEVICE);
    Fail();
    return -1;
  }
  DWORD count = 0;
  if (!SYSTEM_CALL(ReadFile, FALSE,
                   ReadFile(AsHandle(handle_), buffer, static_cast<DWORD>(std::min(size, kMaxChunk)), &count, nullptr))) {
    Fail();
    return -1;
  }
  return static_cast<std::int64_t>(count);
}

bool File::Write(const void* data, std::size_t size) {
  if (FaultInjectedOnFile(Operation::kWrite, handle_)) {
    SetLastError(ERROR_IO_DEVICE);
    return Fail();
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD count = 0;
    if (!SYSTEM_CALL(WriteFile, FALSE,
                     WriteFile(AsHandle(handle_), p, static_cast<DWORD>(std::min(size, kMaxChunk)), &count, nullptr)))
      return Fail();
    if (count == 0) {
      SetLastError(ERROR_DISK_FULL);  // nothing taken: the disk has no room
      return Fail();
    }
    p += count;
    size -= count;
  }
  JournalFileWrite(handle_);
  return true;
}

bool File::Sync() {
  if (FaultInjectedOnFile(Operation::kSync, handle_)) {
    SetLastError(ERROR_IO_DEVICE);
    return Fail();
  }
  if (!DiskFlushSkippedForTesting() && !SYSTEM_CALL(FlushFileBuffers, FALSE, FlushFileBuffers(AsHandle(handle_))))
    return Fail();
  JournalFileSync(handle_);
  return true;
}

bool File::SetLastWriteTime(FileTime time) {
  if (FaultInjectedOnFile(Operation::kSetTime, handle_)) {
    SetLastError(ERROR_IO_DEVICE);
    return Fail();
  }
  auto written = AsFileTime(time);
  if (!written) {
    error_ = RefusedByLayer(path_, "a time the file system cannot keep");
    return false;
  }
  if (!SYSTEM_CALL(SetFileTime, FALSE, SetFileTime(AsHandle(handle_), nullptr, nullptr, &*written))) return Fail();
  return true;
}

bool File::SeekTo(std::int64_t offset) {
  LARGE_INTEGER start;
  start.QuadPart = offset;
  if (!SYSTEM_CALL(SetFilePointerEx, FALSE, SetFilePointerEx(AsHandle(handle_), start, nullptr, FILE_BEGIN)))
    return Fail();
  return true;
}

bool File::Close() {
  if (handle_ == kNoHandle) return true;
  bool injected = FaultInjectedOnFile(Operation::kClose, handle_);
  NoteClosedFile(handle_);
  bool ok = SYSTEM_CALL(CloseHandle, FALSE, CloseHandle(AsHandle(handle_))) != 0;
  if (!ok) Fail();
  handle_ = kNoHandle;
  if (ok && injected) {
    SetLastError(ERROR_IO_DEVICE);
    Fail();
  }
  return ok && !injected;
}

}  // namespace vellumix::platform
