// A file that becomes real only once it is whole: written under a temporary
// name in the folder where it will lie, put on the disk, then moved into
// place in one step. Until then its destructor removes it, so a run that
// ends early, by a failure or an exception, leaves no half file behind; a
// run killed outright leaves only a temporary name (platform/own_file_names.h),
// which the next run sweeps.
#ifndef VELLUMIX_PLATFORM_PENDING_FILE_H_
#define VELLUMIX_PLATFORM_PENDING_FILE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/own_file_names.h"
#include "platform/platform.h"
#include "platform/stream.h"

namespace vellumix::platform {

class PendingFile {
 public:
  // A new file under a temporary name in `folder` (ending with a
  // separator, or empty for the current folder); not open on failure.
  static PendingFile CreateIn(std::string_view folder, Mode mode = Mode::kText);

  PendingFile() = default;
  ~PendingFile();
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool is_open() const { return out_.is_open(); }
  // Why the file could not be made, written, finished or moved into place:
  // the system's words for the first call that failed.
  const SystemError& error() const { return error_; }
  OutputStream& out() { return out_; }
  const std::string& path() const { return temp_; }

  // Flushes everything written to the disk, with `time` as the last-write
  // time where given, and closes the file. False when a write, the time,
  // the flush or the close failed: such a file is never committed.
  Status Finish(std::optional<FileTime> time = std::nullopt);

  // Finishes the file if that was not done, then moves it over `path`, and
  // puts the move on the disk. False when it was not moved.
  Status CommitReplacing(std::string_view path);
  // The same for a file that takes the place of one the operator keeps
  // (a library log, the journal): only where MayPutInPlace allows it, and
  // with that file's permissions (CopyPermissions).
  Status CommitInPlaceOf(std::string_view path);
  // The same without ever replacing a file of that name: kTargetExists when
  // one is there, and the file stays pending.
  MoveStatus CommitNoReplace(std::string_view path);
  // The same under a fresh name of another kind in `folder`, for a file
  // that must be told from temporary files; the path it took, or empty
  // when it was not made.
  std::string CommitUnderFreshName(std::string_view folder, OwnFile kind);

  bool committed() const { return committed_; }

  // Leaves the file on the disk, under its temporary name, when this object
  // goes: for a file that a record of unfinished work still names, which the
  // next run finishes or removes (station/roll_forward.h).
  void KeepOnDisk() { kept_ = true; }

 private:
  void Discard();
  // Keeps the first failure's words.
  void Note(const SystemError& error);

  std::string temp_;
  OutputStream out_;
  bool finished_ = false;
  bool sound_ = false;  // finished with nothing failed
  bool committed_ = false;
  bool kept_ = false;
  SystemError error_;
  bool failed_ = false;
};

// Moves a whole file to `path` without ever replacing one, and puts the new
// name on the disk: how every pending file takes its name.
MoveStatus MoveIntoPlace(std::string_view from, std::string_view path);

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_PENDING_FILE_H_
