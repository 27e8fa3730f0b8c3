#include "station/roll_forward.h"

#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "platform/host_names.h"
#include "platform/own_file_names.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

// The record's text, one item a line:
//   Vellumix intent record
//   page NAME                 the pending page in mail\, or
//   move PATH / into PATH     a library move, both under the home folder
//   post receive|send NAME    a mail file waiting in mail\, in order
//   end
constexpr std::string_view kHeading = "Vellumix intent record";
constexpr std::string_view kPage = "page";
constexpr std::string_view kMove = "move";
constexpr std::string_view kInto = "into";
constexpr std::string_view kPost = "post";
constexpr std::string_view kReceive = "receive";
constexpr std::string_view kSend = "send";
constexpr std::string_view kEnd = "end";

struct Post {
  MailFolder folder = MailFolder::kReceive;
  std::string name;  // waiting in the mail folder
};

// What a record names.
struct Intent {
  std::string page;    // empty for a library move
  std::string source;  // relative to the home folder
  std::string target;
  std::vector<Post> posts;
};

// A file that waits in mail\ has a temporary name, and a record names it
// so.
bool IsWaitingName(std::string_view name) { return platform::IsOwnFileName(name, platform::OwnFile::kTemporary); }

std::string FormatIntent(const Intent& intent) {
  std::string text(kHeading);
  text += '\n';
  auto line = [&](std::string_view key, std::string_view value) {
    text += key;
    text += ' ';
    text += value;
    text += '\n';
  };
  if (!intent.page.empty()) {
    line(kPage, intent.page);
  } else {
    line(kMove, intent.source);
    line(kInto, intent.target);
  }
  for (const Post& post : intent.posts) {
    text += kPost;
    text += ' ';
    line(post.folder == MailFolder::kReceive ? kReceive : kSend, post.name);
  }
  text += kEnd;
  text += '\n';
  return text;
}

// Nothing for a text that is not a whole record of this kind.
std::optional<Intent> ParseIntent(std::string_view text) {
  Intent intent;
  bool headed = false;
  bool ended = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos || ended) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!headed) {
      if (line != kHeading) return std::nullopt;
      headed = true;
      continue;
    }
    if (line == kEnd) {
      ended = true;
      continue;
    }
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view key = line.substr(0, blank);
    std::string_view value = line.substr(blank + 1);
    if (key == kPage && IsWaitingName(value)) {
      intent.page = value;
    } else if (key == kMove && platform::StaysBelowFolder(value)) {
      intent.source = value;
    } else if (key == kInto && platform::StaysBelowFolder(value)) {
      intent.target = value;
    } else if (key == kPost) {
      blank = value.find(' ');
      if (blank == std::string_view::npos) return std::nullopt;
      std::string_view folder = value.substr(0, blank);
      std::string_view name = value.substr(blank + 1);
      if ((folder != kReceive && folder != kSend) || !IsWaitingName(name)) return std::nullopt;
      intent.posts.push_back({folder == kReceive ? MailFolder::kReceive : MailFolder::kSend, std::string(name)});
    } else {
      return std::nullopt;
    }
  }
  // Exactly one commit: a page, or a move with both its ends.
  const bool page = !intent.page.empty();
  const bool move = !intent.source.empty() && !intent.target.empty();
  const bool half_move = intent.source.empty() != intent.target.empty();
  if (!ended || page == move || half_move) return std::nullopt;
  return intent;
}

// What a record names, read whole: nothing for one that is not a whole
// record; the system's words where it cannot be read. The run finishes a
// record and the check judges one by this same reading.
platform::Result<std::optional<Intent>> ReadRecord(const std::string& path) {
  platform::InputStream in = platform::InputStream::Open(path, platform::Mode::kBinary);
  if (!in.is_open()) return in.error();
  std::string text;
  std::string piece;
  while (in.ReadPiece(piece, std::string::npos)) text += piece;
  if (in.Failed()) return in.error();
  return ParseIntent(text);
}

// Whether two files can be read and hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
  platform::File first = platform::File::OpenForReading(a);
  platform::File second = platform::File::OpenForReading(b);
  if (!first.is_open() || !second.is_open()) return false;
  constexpr std::size_t kChunk = 64 * 1024;
  auto one = std::make_unique<char[]>(kChunk);
  auto two = std::make_unique<char[]>(kChunk);
  for (;;) {
    std::int64_t got = first.Read(one.get(), kChunk);
    if (got < 0) return false;
    std::int64_t other = 0;
    while (other < got) {
      std::int64_t more = second.Read(two.get() + other, static_cast<std::size_t>(got - other));
      if (more <= 0) return false;
      other += more;
    }
    if (std::char_traits<char>::compare(one.get(), two.get(), static_cast<std::size_t>(got)) != 0) return false;
    if (got == 0) return second.Read(two.get(), 1) == 0;
  }
}

// Whether the commit a record guards has happened. A library file that
// cannot be shown to be the source's whole copy counts as not moved: the
// source then stays where it is. `waiting` lists mail\ as it stands.
bool CommitHappened(const Station& station, const Intent& intent, const std::set<std::string>& waiting) {
  if (!intent.page.empty()) return !waiting.contains(intent.page);
  std::string source = station.home_dir + intent.source;
  std::string target = station.home_dir + intent.target;
  if (!platform::Exists(target)) return false;
  // The source goes only after the copy is in place.
  if (!platform::Exists(source)) return true;
  return SameBytes(source, target);
}

void FinishCommitted(const Station& station, const Intent& intent, const std::set<std::string>& waiting) {
  const std::string folder = MailWaitingFolder(station);
  // The names count on from this run's clock: the run that began the work
  // is gone, and its reading with it.
  std::int32_t counter = NameClockAt(platform::ReadClock());
  for (const Post& post : intent.posts)
    if (waiting.contains(post.name)) (void)PostWaitingMailFile(station, counter, post.folder, folder + post.name);
  if (!intent.source.empty()) RemoveMovedSource(station.home_dir + intent.source);
}

bool FinishRecord(const Station& station, const std::string& path, const std::set<std::string>& waiting) {
  platform::Result<std::optional<Intent>> intent = ReadRecord(path);
  if (!intent) return false;
  // A record that does not read whole is none of ours: it goes like any leftover.
  if (*intent && CommitHappened(station, **intent, waiting)) FinishCommitted(station, **intent, waiting);
  return platform::DeleteFile(path).ok();
}

// The path relative to `home` of a path formed under it; nothing for one
// that a record cannot name.
std::optional<std::string> UnderHome(std::string_view home, std::string_view path) {
  if (!path.starts_with(home)) return std::nullopt;
  path.remove_prefix(home.size());
  if (!platform::StaysBelowFolder(path)) return std::nullopt;
  return std::string(path);
}

// The record on the disk, under a name of its own in mail\; not written
// when any step fails.
std::string WriteRecord(const Station& station, const Intent& intent) {
  const std::string folder = MailWaitingFolder(station);
  platform::PendingFile file = platform::PendingFile::CreateIn(folder, platform::Mode::kBinary);
  if (!file.is_open()) return {};
  file.out().Write(FormatIntent(intent));
  return file.CommitUnderFreshName(folder, platform::OwnFile::kRecord);
}

}  // namespace

IntentRecord IntentRecord::ForPage(const Station& station, platform::PendingFile& page,
                                   std::vector<PendingMail>& follow_ups) {
  IntentRecord record;
  Intent intent;
  intent.page = platform::LastPathElement(page.path());
  for (PendingMail& mail : follow_ups) {
    intent.posts.push_back({mail.folder, std::string(platform::LastPathElement(mail.file.path()))});
    record.follow_ups_.push_back(&mail.file);
  }
  record.guarded_ = &page;
  record.path_ = WriteRecord(station, intent);
  return record;
}

IntentRecord IntentRecord::ForRelocation(const Station& station, platform::PendingFile& copy, std::string_view source,
                                         std::string_view target, PendingMail* report) {
  IntentRecord record;
  std::optional<std::string> from = UnderHome(station.home_dir, source);
  std::optional<std::string> into = UnderHome(station.home_dir, target);
  if (!from || !into) return record;
  Intent intent;
  intent.source = std::move(*from);
  intent.target = std::move(*into);
  if (report != nullptr) {
    intent.posts.push_back({report->folder, std::string(platform::LastPathElement(report->file.path()))});
    record.follow_ups_.push_back(&report->file);
  }
  record.guarded_ = &copy;
  record.path_ = WriteRecord(station, intent);
  return record;
}

IntentRecord::~IntentRecord() { Leave(); }

IntentRecord::IntentRecord(IntentRecord&& other) noexcept { *this = std::move(other); }

IntentRecord& IntentRecord::operator=(IntentRecord&& other) noexcept {
  if (this != &other) {
    Leave();
    path_ = std::exchange(other.path_, std::string());
    guarded_ = std::exchange(other.guarded_, nullptr);
    follow_ups_ = std::exchange(other.follow_ups_, {});
  }
  return *this;
}

void IntentRecord::Leave() {
  if (path_.empty()) return;
  if (guarded_->committed()) {
    // Cut short after the commit: the next run posts what is left.
    for (platform::PendingFile* mail : follow_ups_)
      if (!mail->committed()) mail->KeepOnDisk();
  } else if (!platform::DeleteFile(path_)) {
    // A record that stays must still read as "not done".
    guarded_->KeepOnDisk();
  }
  path_.clear();
}

void IntentRecord::Done() {
  if (path_.empty()) return;
  platform::DeleteFile(path_);
  path_.clear();
}

bool FinishInterruptedWork(const Station& station) {
  const std::string folder = MailWaitingFolder(station);
  std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  // Without a mail folder there is nothing to finish, and nothing to sweep.
  if (!entries) return !platform::IsFolder(folder);
  std::set<std::string> waiting;
  std::vector<std::string> records;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.is_folder) continue;
    if (IsWaitingName(entry.name)) waiting.insert(entry.name);
    if (platform::IsOwnFileName(entry.name, platform::OwnFile::kRecord)) records.push_back(folder + entry.name);
  }
  bool finished = true;
  for (const std::string& record : records) finished = FinishRecord(station, record, waiting) && finished;
  return finished;
}

void RemoveMovedSource(std::string_view source) {
  if (platform::DeleteFile(source)) platform::SyncFolder(platform::PathFolder(source));
}

void RemoveLeftovers(const Station& station) {
  for (const std::string& folder : SweptFolders(station))
    (void)platform::SweepFolder(folder, [](const std::string& path) { (void)platform::DeleteFile(path); });
}

platform::Result<IntentRecordReading> ReadIntentRecord(const std::string& path) {
  platform::Result<std::optional<Intent>> intent = ReadRecord(path);
  if (!intent) return intent.error();
  if (!*intent) return IntentRecordReading::kNotWhole;
  return (*intent)->page.empty() ? IntentRecordReading::kLibraryMove : IntentRecordReading::kPage;
}

}  // namespace vellumix
