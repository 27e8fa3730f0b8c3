// The part of the platform layer that knows no system, written once for both:
// each system's own file (posix/platform_posix.cc, windows/platform_windows.cc)
// gives it the calls of platform_internal.h, and it makes of them what every
// caller sees.
//
// Its parts, in order:
//   Device names      a path the host could never open as a file
//   Station lock      held by another run, told apart from other refusals
//   Current folder    the change that goes back when it goes out of scope
//   File              the three openings, and each call's shell: the words
//                     of a failure, the end of a file met, the power
//                     journal told of writes and flushes
//   OpenFolder        a walk's folder: entered by handle where the system
//                     opens folders, by path where it does not
#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace vellumix::platform {

// Device names ------------------------------------------------------------------

bool NamesADevice(std::string_view path) {
  for (std::string_view component : PathComponents(path))
    if (IsDeviceName(component)) return true;
  return false;
}

SystemError DeviceRefused(std::string_view path) { return RefusedByLayer(path, "names a device, not a file"); }

SystemError NoPlainFile(std::string_view path, bool folder) {
  return RefusedByLayer(path, folder ? "a folder, not a file" : "a device or a pipe, not a file");
}

// Station lock ---------------------------------------------------------------------

SystemError LockHeld(std::string_view home) { return SystemError{LockHeldCode(), "held by another run", std::string(home)}; }

bool StationLock::HeldByAnotherRun(const SystemError& error) { return error.code == LockHeldCode(); }

// Current folder ----------------------------------------------------------------

CurrentFolderChange::CurrentFolderChange(std::string_view folder) : previous_(CurrentFolder().value_or("")) {
  change_ = SetCurrentFolder(folder);
}

CurrentFolderChange::~CurrentFolderChange() {
  if (change_.ok() && !previous_.empty()) (void)SetCurrentFolder(previous_);
}

// File ----------------------------------------------------------------------------

File File::Opened(std::string_view path, Opening how) {
  File file;
  file.path_ = path;
  if (NamesADevice(path)) {
    file.error_ = DeviceRefused(path);
    return file;
  }
  Result<OpenedFile> opened = OpenFileHandle(path, how);
  if (!opened) {
    file.error_ = opened.error();
    return file;
  }
  file.handle_.Reset(opened->handle);
  file.size_at_open_ = opened->size;
  return file;
}

File File::OpenForReading(std::string_view path) { return Opened(path, Opening::kRead); }
File File::Create(std::string_view path) { return Opened(path, Opening::kCreate); }
File File::CreateNew(std::string_view path) { return Opened(path, Opening::kCreateNew); }

Status File::Fail() { return Refuse(LastSystemError(path_)); }

Status File::Refuse(SystemError error) {
  error_ = std::move(error);
  return error_;
}

std::int64_t File::Read(void* buffer, std::size_t size) {
  if (at_end_) return 0;
  const std::int64_t n = ReadFromHandle(handle_.get(), path_, buffer, size);
  if (n < 0) {
    Fail();
    return -1;
  }
  offset_ += n;
  at_end_ = static_cast<std::size_t>(n) < size && size_at_open_ >= 0 && offset_ >= size_at_open_;
  return n;
}

Status File::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const std::int64_t n = WriteToHandle(handle_.get(), path_, p, size);
    if (n < 0) return Fail();
    // Nothing taken: the disk has no room.
    if (n == 0) return Refuse(SystemErrorOf(DiskFullCode(), path_));
    p += n;
    size -= static_cast<std::size_t>(n);
    offset_ += n;
  }
  JournalFileWrite(path_);
  // A large file's data is sent to the disk while more is written, so that
  // the flush that makes it whole waits for the last part alone; a small
  // file is left to its flush.
  constexpr std::int64_t kWriteOutStep = 1 << 20;
  if (offset_ - written_out_ >= kWriteOutStep && !DiskFlushSkippedForTesting()) {
    StartWritingOut(handle_.get(), path_, written_out_, offset_);
    written_out_ = offset_;
  }
  return Status::Ok();
}

Status File::Sync() {
  if (!FlushHandle(handle_.get(), path_)) return Fail();
  JournalFileSync(path_);
  return Status::Ok();
}

Status File::SetLastWriteTime(FileTime time) {
  Status set = SetHandleTime(handle_.get(), path_, time);
  if (!set) return Refuse(set.error());
  return set;
}

Status File::SeekTo(std::int64_t offset) {
  if (!SeekHandle(handle_.get(), path_, offset)) return Fail();
  offset_ = offset;
  at_end_ = false;
  return Status::Ok();
}

Status File::Close() {
  if (!handle_.held()) return Status::Ok();
  if (!CloseHandleOf(handle_.Release(), path_)) return Fail();
  return Status::Ok();
}

// OpenFolder ----------------------------------------------------------------------

OpenFolder OpenFolder::Open(std::string_view path) {
  OpenFolder folder;
  folder.path_ = path;
  folder.handle_.Reset(OpenFolderHandle(path));
  return folder;
}

OpenFolder OpenFolder::Enter(std::string_view name) const {
  OpenFolder folder;
  folder.path_ = path_;
  folder.path_ += name;
  folder.path_ += '\\';
  folder.handle_.Reset(handle_.held() ? OpenSubfolderHandle(handle_.get(), name, folder.path_)
                                      : OpenFolderHandle(folder.path_));
  return folder;
}

Result<FolderId> OpenFolder::Id() const {
  if (!handle_.held()) return IdentifyFolder(path_.empty() ? "." : path_);
  return IdentifyFolderHandle(handle_.get(), path_);
}

// As Exists does: the name as written, or else, where nothing has that
// name, the first entry the system lists that equals it but for case.
bool OpenFolder::Has(std::string_view name) {
  if (!handle_.held()) return Exists(path_ + std::string(name));
  if (std::optional<bool> there = FolderHolds(handle_.get(), path_, name)) return *there;
  const Result<std::vector<FolderEntry>>& entries = ListOnce();
  if (!entries) return false;
  for (const FolderEntry& entry : *entries)
    if (EqualIgnoringCase(entry.name, name)) return FolderHolds(handle_.get(), path_, entry.name).value_or(false);
  return false;
}

const Result<std::vector<FolderEntry>>& OpenFolder::ListOnce() {
  if (!entries_) entries_.emplace(ListFolderHandle(handle_.get(), path_));
  return *entries_;
}

Result<std::vector<FolderEntry>> OpenFolder::List() {
  if (!handle_.held()) return ListFolder(path_);
  Result<std::vector<FolderEntry>> entries = ListOnce();
  if (entries) SortByName(*entries);
  return entries;
}

void SortByName(std::vector<FolderEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
}

}  // namespace vellumix::platform
