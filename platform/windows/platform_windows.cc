// The platform layer on Windows, through the wide-character Win32 API. The
// host's paths and command line are text in the ANSI code page; they are
// widened here and nowhere else. Windows itself takes both separators and
// matches names without regard to case, so paths need little work.
#include "platform/command_line.h"
#include "platform/dos_time.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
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
#include <cstdio>
#include <cstring>
#include <limits>

namespace vellumix::platform {

namespace {

using testing::Operation;

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns
// 1 Jan 1970 counted from 1 Jan 1601, the FILETIME epoch.
constexpr std::int64_t kTicksTo1970 = 116'444'736'000'000'000;

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

// `lossy` tells the caller that a character had no ANSI form.
std::string Narrow(std::wstring_view text, bool* lossy = nullptr) {
  if (lossy != nullptr) *lossy = false;
  if (text.empty()) return {};
  int size = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
  BOOL used_default = FALSE;
  BOOL* used = lossy != nullptr ? &used_default : nullptr;
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, used);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, used);
  if (lossy != nullptr) *lossy = used_default != FALSE;
  return narrow;
}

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
  return GetFileAttributesW(wide.c_str());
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
  if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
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
  return CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
  if (FaultInjected(Operation::kQuery, path)) return false;
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return false;
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFile(std::string_view path) {
  if (FaultInjected(Operation::kDelete, path)) return false;
  std::wstring wide = WidePath(path);
  return !wide.empty() && DeleteFileW(wide.c_str()) != 0;
}

bool ReplaceFile(std::string_view from, std::string_view to) {
  if (FaultInjected(Operation::kReplace, to)) return false;
  std::wstring source = WidePath(from);
  std::wstring target = WidePath(to);
  if (source.empty() || target.empty()) return false;
  // Written through: the move is on the disk when the call returns.
  JournalMove(from, to);
  JournalFolderSync(PathFolder(to));
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

MoveResult MoveNoReplace(std::string_view from, std::string_view to) {
  if (FaultInjected(Operation::kMove, to)) return MoveResult::kFailed;
  std::wstring source = WidePath(from);
  std::wstring target = WidePath(to);
  if (source.empty() || target.empty()) return MoveResult::kFailed;
  // Without MOVEFILE_REPLACE_EXISTING the file system refuses an existing
  // target in the same step as the move, so no other run can slip between.
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    JournalMove(from, to);
    JournalFolderSync(PathFolder(to));
    return MoveResult::kMoved;
  }
  DWORD error = GetLastError();
  // A taken name is told as such whatever else failed, as on POSIX.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || Exists(to)) return MoveResult::kTargetExists;
  return MoveResult::kFailed;
}

// The system writes a move through to the disk itself (MOVEFILE_WRITE_THROUGH).
bool SyncFolder(std::string_view folder) { return !FaultInjected(Operation::kSync, folder); }

// A path with a drive letter sets the current drive as well.
bool SetCurrentFolder(std::string_view path) {
  if (FaultInjected(Operation::kSetCurrentFolder, path)) return false;
  std::wstring wide = WidePath(path);
  return !wide.empty() && SetCurrentDirectoryW(wide.c_str()) != 0;
}

std::string CurrentFolder() {
  if (FaultInjected(Operation::kQuery, ".")) return {};
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring buffer(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, buffer.data());
  if (length == 0 || length >= size) return {};
  buffer.resize(length);
  return Narrow(buffer);
}

std::optional<std::vector<FolderEntry>> ListFolder(std::string_view path) {
  if (FaultInjected(Operation::kList, path)) return std::nullopt;
  std::wstring pattern = WidePath(path);
  if (!pattern.empty() && !IsSeparator(pattern.back()) && pattern.back() != L':') pattern.push_back(L'\\');
  pattern.push_back(L'*');
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    // A drive's root lists no "." entry, so an empty one finds nothing.
    if (GetLastError() == ERROR_FILE_NOT_FOUND && IsFolder(path)) return std::vector<FolderEntry>{};
    return std::nullopt;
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

std::optional<std::vector<FolderEntry>> OpenFolder::List() { return ListFolder(path_); }

std::optional<FolderId> IdentifyFolder(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return std::nullopt;
  HANDLE handle = OpenForAttributes(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(handle, &info) != 0;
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
  bool ok = SetFileTime(handle, nullptr, nullptr, &*written) != 0;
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

// The text WinMain would receive: the program's name is skipped as the C
// runtime skips it (up to the closing quote, or to the first blank), then
// the blanks after it. The arguments the runtime split are not used: the
// host's line is cut by this program's own rule.
std::string CommandLineText(int, char**) {
  const wchar_t* text = GetCommandLineW();
  if (text == nullptr) return {};
  if (*text == L'"') {
    ++text;
    while (*text != L'\0' && *text != L'"') ++text;
    if (*text == L'"') ++text;
  } else {
    while (*text > L' ') ++text;
  }
  while (*text != L'\0' && *text <= L' ') ++text;
  return Narrow(text);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return SplitArguments(CommandLineText(argc, argv));
}

namespace {

// The station's own code page, whatever the system's: its files are
// Windows-1252, and so is every text the programs make of them.
constexpr UINT kStationCodePage = 1252;
// Older consoles refuse a single write of much more than this.
constexpr std::size_t kConsoleWriteChunk = 8192;

std::wstring FromStationText(std::string_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
  int length = MultiByteToWideChar(kStationCodePage, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(kStationCodePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

void WriteStandardText(StandardStream stream, std::string_view text) {
  std::FILE* file = stream == StandardStream::kOutput ? stdout : stderr;
  HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  // Only a console answers GetConsoleMode; a file or a pipe keeps the bytes.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    std::fwrite(text.data(), 1, text.size(), file);
    return;
  }
  std::fflush(file);  // anything the C library holds goes first
  const std::wstring wide = FromStationText(text);
  for (std::size_t at = 0; at < wide.size(); at += kConsoleWriteChunk) {
    const DWORD count = static_cast<DWORD>(std::min(kConsoleWriteChunk, wide.size() - at));
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + at, count, &written, nullptr)) return;
  }
}

// A PUB_DIR on a drive with no disk in it would otherwise raise the "no
// disk" box and hold the run, and with it the host's queue, until someone
// clicks; a crash would wait on its report box. With these bits the call
// simply fails (or the process ends). Bits already set are kept; programs
// the run starts inherit them.
void QuietSystemErrors() {
  constexpr UINT kQuiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX;
  SetErrorMode(SetErrorMode(kQuiet) | kQuiet);
}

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
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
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
    if (CreateDirectoryW(folder.c_str(), nullptr)) return Narrow(folder);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

bool RemoveFolder(std::string_view path) { return RemoveDirectoryW(WidePath(path).c_str()) != 0; }

SharedLibrary SharedLibrary::Load(std::string_view host_name) {
  SharedLibrary library;
  if (FaultInjected(Operation::kLoadLibrary, host_name)) return library;
  std::wstring name = Wide(host_name);
  if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) return library;
  std::wstring path = windows::LibraryInProgramFolder(windows::ProgramPath(), name);
  if (!path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // Its own dependencies come from its folder and the system's, too.
    library.handle_ = LoadLibraryExW(path.c_str(), nullptr,
                                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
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
  library.handle_ = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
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

std::intptr_t OpenHandle(std::string_view path, DWORD access, DWORD disposition) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return -1;
  HANDLE handle = CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  if (!IsDiskFile(handle)) {
    CloseHandle(handle);
    return -1;
  }
  return reinterpret_cast<std::intptr_t>(handle);
}

}  // namespace

File File::OpenForReading(std::string_view path) {
  File file;
  if (FaultInjected(Operation::kOpen, path)) return file;
  file.handle_ = OpenHandle(path, GENERIC_READ, OPEN_EXISTING);
  if (file.is_open()) NoteOpenFile(file.handle_, path);
  return file;
}

File File::Create(std::string_view path) {
  File file;
  if (FaultInjected(Operation::kCreate, path)) return file;
  file.handle_ = OpenHandle(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (file.is_open()) NoteOpenFile(file.handle_, path);
  return file;
}

File File::CreateNew(std::string_view path) {
  File file;
  if (FaultInjected(Operation::kCreate, path)) return file;
  file.handle_ = OpenHandle(path, GENERIC_WRITE, CREATE_NEW);
  if (file.is_open()) NoteOpenFile(file.handle_, path);
  return file;
}

std::int64_t File::Read(void* buffer, std::size_t size) {
  if (FaultInjectedOnFile(Operation::kRead, handle_)) return -1;
  DWORD count = 0;
  if (!ReadFile(AsHandle(handle_), buffer, static_cast<DWORD>(std::min(size, kMaxChunk)), &count, nullptr)) return -1;
  return static_cast<std::int64_t>(count);
}

bool File::Write(const void* data, std::size_t size) {
  if (FaultInjectedOnFile(Operation::kWrite, handle_)) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD count = 0;
    if (!WriteFile(AsHandle(handle_), p, static_cast<DWORD>(std::min(size, kMaxChunk)), &count, nullptr) ||
        count == 0)
      return false;
    p += count;
    size -= count;
  }
  JournalFileWrite(handle_);
  return true;
}

bool File::Sync() {
  if (FaultInjectedOnFile(Operation::kSync, handle_)) return false;
  if (!DiskFlushSkippedForTesting() && !FlushFileBuffers(AsHandle(handle_))) return false;
  JournalFileSync(handle_);
  return true;
}

bool File::SetLastWriteTime(FileTime time) {
  if (FaultInjectedOnFile(Operation::kSetTime, handle_)) return false;
  auto written = AsFileTime(time);
  return written && SetFileTime(AsHandle(handle_), nullptr, nullptr, &*written) != 0;
}

bool File::Rewind() {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  return SetFilePointerEx(AsHandle(handle_), start, nullptr, FILE_BEGIN) != 0;
}

bool File::Close() {
  if (handle_ == kNoHandle) return true;
  bool injected = FaultInjectedOnFile(Operation::kClose, handle_);
  NoteClosedFile(handle_);
  bool ok = CloseHandle(AsHandle(handle_)) != 0;
  handle_ = kNoHandle;
  return ok && !injected;
}

}  // namespace vellumix::platform
