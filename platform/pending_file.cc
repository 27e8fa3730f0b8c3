/*
 * Carries a file from its temporary name to its final one. CreateIn opens it, the caller writes
 * through out(), Finish settles once whether the content is sound, and a commit moves it. The
 * commits run Finish themselves, so a caller calls it first to give a last-write time or to learn
 * the verdict early. A file neither committed nor kept is deleted by Discard, on destruction or
 * when another is moved in.
 */
#include "platform/pending_file.h"

#include <utility>

#include "platform/own_file_names.h"

namespace vellumix::platform {
namespace {

// A name left by a killed run of the same process id is tried past.
constexpr int kNameTries = 100;

}  // namespace

PendingFile PendingFile::CreateIn(std::string_view folder, Mode mode) {
  PendingFile file;
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string path = std::string(folder) + FreshOwnFileName(OwnFile::kTemporary);
    OutputStream out = OutputStream::CreateNew(path, mode);
    if (!out.is_open()) {
      // Only a taken name is worth another try; any other refusal, such as a missing folder, ends
      // the loop with its words noted.
      if (Exists(path)) continue;
      file.Note(out.error());
      break;
    }
    file.temp_ = std::move(path);
    file.out_ = std::move(out);
    break;
  }
  return file;
}

PendingFile::~PendingFile() { Discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept { *this = std::move(other); }

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    // Emptying the source's name leaves its destructor nothing to delete, so one object alone
    // answers for the file.
    temp_ = std::exchange(other.temp_, std::string());
    out_ = std::move(other.out_);
    finished_ = std::exchange(other.finished_, false);
    sound_ = std::exchange(other.sound_, false);
    committed_ = std::exchange(other.committed_, false);
    kept_ = std::exchange(other.kept_, false);
    error_ = std::move(other.error_);
    failed_ = std::exchange(other.failed_, false);
  }
  return *this;
}

void PendingFile::Discard() {
  // Closed first, since Windows does not normally delete a file that is still open.
  out_.Close();
  if (!temp_.empty() && !committed_ && !kept_) (void)DeleteFile(temp_);
  temp_.clear();
}

void PendingFile::Note(const SystemError& error) {
  if (failed_) return;
  failed_ = true;
  error_ = error;
}

Status PendingFile::Finish(std::optional<FileTime> time) {
  if (!finished_) {
    finished_ = true;
    if (temp_.empty()) {
      // Where CreateIn already noted a refusal, Note keeps that one, and its words are returned
      // instead of these.
      Note(RefusedByLayer("", "the file was never made"));
      return error_;
    }
    bool ok = !time || out_.SetLastWriteTime(*time);
    // The call stands left of && so that it runs even after a failure: if setting the time fails,
    // the file is still flushed and closed, but sound_ stays false.
    ok = out_.Sync() && ok;
    ok = out_.Close() && ok;
    sound_ = ok;
    if (!ok) Note(out_.error());
  }
  // Later calls only repeat the first verdict; a time given then is ignored.
  if (sound_) return Status::Ok();
  return error_;
}

Status PendingFile::CommitReplacing(std::string_view path) {
  if (committed_) return RefusedByLayer(path, "already put in place");
  if (Status finished = Finish(); !finished) return finished;
  if (Status replaced = ReplaceFile(temp_, path); !replaced) {
    Note(replaced.error());
    return replaced;
  }
  committed_ = true;
  // The new name must outlast a power cut as surely as the data does.
  (void)SyncFolder(PathFolder(path));
  return Status::Ok();
}

Status PendingFile::CommitInPlaceOf(std::string_view path) {
  if (committed_) return RefusedByLayer(path, "already put in place");
  // Asked before Finish, so a refused target costs no flush and leaves the file open and
  // uncommitted.
  if (Status may = MayPutInPlace(path); !may) {
    Note(may.error());
    return may;
  }
  if (Status finished = Finish(); !finished) return finished;
  // A file whose permissions cannot be copied is still better than a log
  // left behind: the move goes on.
  (void)CopyPermissions(path, temp_);
  return CommitReplacing(path);
}

MoveStatus PendingFile::CommitNoReplace(std::string_view path) {
  if (committed_) return MoveStatus{MoveResult::kFailed, RefusedByLayer(path, "already put in place")};
  if (Status finished = Finish(); !finished) return MoveStatus{MoveResult::kFailed, finished.error()};
  MoveStatus result = MoveIntoPlace(temp_, path);
  if (result == MoveResult::kMoved) committed_ = true;
  // A taken name is not noted: the file stays pending, and error_ stays free for a real failure.
  if (result == MoveResult::kFailed) Note(result.error);
  return result;
}

std::string PendingFile::CommitUnderFreshName(std::string_view folder, OwnFile kind) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string path = std::string(folder) + FreshOwnFileName(kind);
    switch (CommitNoReplace(path)) {
      case MoveResult::kMoved:
        return path;
      case MoveResult::kTargetExists:
        // Goes on with the for loop; the next CommitNoReplace finds the file finished and only
        // tries the move again.
        continue;
      case MoveResult::kFailed:
        return {};
    }
  }
  return {};
}

MoveStatus MoveIntoPlace(std::string_view from, std::string_view path) {
  MoveStatus result = MoveNoReplace(from, path);
  // The new name must outlast a power cut as surely as the data does.
  if (result == MoveResult::kMoved) (void)SyncFolder(PathFolder(path));
  return result;
}

}  // namespace vellumix::platform
