// Ownership of files, libraries, locks and the current folder, alike on
// every platform.
#include "platform/platform.h"
#include "platform/platform_internal.h"

#include <utility>

namespace vellumix::platform {

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) ReleaseLibrary(handle_);
}

// The source is left with null, which its destructor skips, so the library is released once.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  // Without this test, assigning an object to itself would release the very handle it goes on
  // holding.
  if (this != &other) {
    if (handle_ != nullptr) ReleaseLibrary(handle_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

StationLock::~StationLock() {
  if (handle_ != kNoHandle) ReleaseLock(handle_);
}

StationLock::StationLock(StationLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }

StationLock& StationLock::operator=(StationLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) ReleaseLock(handle_);
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  if (handle_ != kNoHandle) CloseFileHandle(handle_);
}

// The members' defaults must leave handle_ at kNoHandle, since the assignment closes whatever else
// it finds there.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept { *this = std::move(other); }

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) CloseFileHandle(handle_);
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    entries_ = std::move(other.entries_);
    listed_ = std::exchange(other.listed_, false);
  }
  return *this;
}

// The folder to return to is read before the change. If the change fails, changed_ stays false and
// the destructor leaves the current folder alone.
CurrentFolderChange::CurrentFolderChange(std::string_view folder) : previous_(CurrentFolder()) {
  change_ = SetCurrentFolder(folder);
  changed_ = change_.ok();
}

CurrentFolderChange::~CurrentFolderChange() {
  // A destructor has no way to report a failure, so the result is dropped. The current folder
  // belongs to the whole process: nested changes must end in reverse order to get back to the
  // first.
  if (changed_ && !previous_.empty()) (void)SetCurrentFolder(previous_);
}

File::~File() {
  if (handle_ != kNoHandle) CloseFileHandle(handle_);
}

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) CloseFileHandle(handle_);
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    // The source goes back to holding no file; -1 cannot be mistaken for the size of an empty one.
    size_at_open_ = std::exchange(other.size_at_open_, -1);
    offset_ = std::exchange(other.offset_, 0);
    at_end_ = std::exchange(other.at_end_, false);
    written_out_ = std::exchange(other.written_out_, 0);
  }
  return *this;
}

// Call it straight after the system call that failed, before another one replaces the system's
// last error. The constant false lets a caller record the error and return in one statement.
bool File::Fail() {
  error_ = LastSystemError(path_);
  return false;
}

}  // namespace vellumix::platform
