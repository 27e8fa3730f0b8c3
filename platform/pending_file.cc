#include "platform/pending_file.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <utility>

namespace vellumix::platform {
namespace {

constexpr std::string_view kPrefix = "~vx";
constexpr std::string_view kSuffix = ".tmp";
// A name left by a killed run of the same process id is tried past.
constexpr int kNameTries = 100;

// A name no other file of this run, nor of a run alive beside it, takes.
std::string FreshName(std::string_view suffix = kSuffix) {
  static std::atomic<std::uint32_t> sequence{0};
  char name[32];
  std::snprintf(name, sizeof name, "%" PRIx32 "-%" PRIu32, ProcessId(), ++sequence);
  return std::string(kPrefix) + name + std::string(suffix);
}

}  // namespace

PendingFile PendingFile::CreateIn(std::string_view folder, Mode mode) {
  PendingFile file;
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string path = std::string(folder) + FreshName();
    OutputStream out = OutputStream::CreateNew(path, mode);
    if (!out.is_open()) {
      if (Exists(path)) continue;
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
    temp_ = std::exchange(other.temp_, std::string());
    out_ = std::move(other.out_);
    finished_ = std::exchange(other.finished_, false);
    sound_ = std::exchange(other.sound_, false);
    committed_ = std::exchange(other.committed_, false);
    kept_ = std::exchange(other.kept_, false);
  }
  return *this;
}

void PendingFile::Discard() {
  out_.Close();
  if (!temp_.empty() && !committed_ && !kept_) DeleteFile(temp_);
  temp_.clear();
}

bool PendingFile::Finish(std::optional<FileTime> time) {
  if (finished_) return sound_;
  finished_ = true;
  if (temp_.empty()) return false;
  bool ok = !time || out_.SetLastWriteTime(*time);
  ok = out_.Sync() && ok;
  ok = out_.Close() && ok;
  sound_ = ok;
  return sound_;
}

bool PendingFile::CommitReplacing(std::string_view path) {
  if (committed_ || !Finish()) return false;
  if (!ReplaceFile(temp_, path)) return false;
  committed_ = true;
  // The new name must outlast a power cut as surely as the data does.
  SyncFolder(PathFolder(path));
  return true;
}

MoveResult PendingFile::CommitNoReplace(std::string_view path) {
  if (committed_ || !Finish()) return MoveResult::kFailed;
  MoveResult result = MoveIntoPlace(temp_, path);
  if (result == MoveResult::kMoved) committed_ = true;
  return result;
}

std::string PendingFile::CommitUnderFreshName(std::string_view folder, std::string_view suffix) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string path = std::string(folder) + FreshName(suffix);
    switch (CommitNoReplace(path)) {
      case MoveResult::kMoved:
        return path;
      case MoveResult::kTargetExists:
        continue;
      case MoveResult::kFailed:
        return {};
    }
  }
  return {};
}

MoveResult MoveIntoPlace(std::string_view from, std::string_view path) {
  MoveResult result = MoveNoReplace(from, path);
  // The new name must outlast a power cut as surely as the data does.
  if (result == MoveResult::kMoved) SyncFolder(PathFolder(path));
  return result;
}

bool IsPendingFileName(std::string_view name) { return IsPendingFileName(name, kSuffix); }

bool IsPendingFileName(std::string_view name, std::string_view suffix) {
  return name.size() > kPrefix.size() + suffix.size() && name.starts_with(kPrefix) && name.ends_with(suffix);
}

}  // namespace vellumix::platform
