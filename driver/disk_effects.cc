#include "driver/disk_effects.h"

#include <chrono>

#include "library/relocation.h"
#include "platform/pending_file.h"
#include "sevenplus/info_message.h"
#include "station/outcome.h"

namespace vellumix {
namespace {

// How long a run waits for another run of the same station to end. A run
// takes milliseconds, one that moves a large file into a library about a
// second; thirty runs started at once still get their turn well inside this.
// A station whose lock stays taken longer (a hung run) must not stall the
// host's queue: the message then goes out as it came.
constexpr std::chrono::milliseconds kStationWait{20000};

// Each run writes its page under a name of its own in mail\.
class DiskPage : public PageDraft {
 public:
  explicit DiskPage(const Station& station) : file_(platform::PendingFile::CreateIn(MailWaitingFolder(station))) {}

  bool is_open() const override { return file_.is_open(); }
  platform::SystemError error() const override { return file_.error(); }
  platform::OutputStream& out() override { return file_.out(); }
  platform::Status Finish() override { return file_.Finish(); }
  platform::InputStream ReadBack() const override { return platform::InputStream::Open(file_.path()); }
  std::optional<IntentRecord> RecordFollowUps(const Station& station, std::vector<PendingMail>& follow_ups) override {
    if (follow_ups.empty()) return IntentRecord{};
    IntentRecord record = IntentRecord::ForPage(station, file_, follow_ups);
    if (!record.written()) return std::nullopt;
    return record;
  }
  platform::Status ReplaceMessage(const std::string& message_path) override {
    return file_.CommitReplacing(message_path);
  }

 private:
  // A page that is not whole on the disk never replaces the message; it
  // removes itself as the run ends.
  platform::PendingFile file_;
};

}  // namespace

void DiskEffects::HoldStation(const Station& station) {
  platform::Result<platform::StationLock> lock = platform::StationLock::Acquire(station.home_dir, kStationWait);
  if (!lock && platform::StationLock::HeldByAnotherRun(lock.error()))
    EndRun(Outcome::kStationBusy, "", "another run kept the station's lock: the message goes out as it came");
  if (!lock)
    EndRun(Outcome::kStationBusy, "",
           "the station's lock cannot be taken: " + lock.error().words + ": the message goes out as it came");
  lock_.emplace(std::move(*lock));
  // Work a run cut off had committed to is finished before its temporary
  // files are swept; what cannot be finished now waits, files and all.
  if (!FinishInterruptedWork(station))
    EndRun(Outcome::kEarlierWorkUnfinished, ShownPath(station, MailWaitingFolder(station)),
           "a record of work a cut-off run began cannot be read or removed: the message goes out as it came");
  RemoveLeftovers(station);
}

std::unique_ptr<PageDraft> DiskEffects::StartPage(const Station& station) {
  return std::make_unique<DiskPage>(station);
}

platform::InputStream DiskEffects::ReadPlacedPage(const std::string& message_path) {
  return platform::InputStream::Open(message_path);
}

platform::Result<PendingMail> DiskEffects::PrepareMail(const Station& station, MailFolder folder,
                                                       const MailText& write) {
  return PrepareMailFile(station, folder, write);
}

platform::Status DiskEffects::PostMail(const Station& station, std::int32_t& counter, PendingMail& mail) {
  return PostMailFile(station, counter, mail);
}

platform::Status DiskEffects::QueueMail(const Station& station, std::int32_t& counter, MailFolder folder,
                                        const MailWriter& write) {
  return DropMailFile(station, counter, folder, write);
}

LibraryMove DiskEffects::MoveIntoLibrary(const Station& station, std::string_view mycall, const std::string& source,
                                         const std::string& target) {
  RelocateLibraryFile(station, mycall, source, target);
  return LibraryMove{platform::Exists(source), platform::Exists(target)};
}

platform::Status DiskEffects::WriteLibraryLog(const Station& station, const std::string& path, bool first,
                                              const TextWriter& write) {
  platform::PendingFile out = platform::PendingFile::CreateIn(station.home_dir);
  if (!out.is_open()) return out.error();
  write(out.out());
  if (!first) return out.CommitInPlaceOf(path);
  const platform::MoveStatus moved = out.CommitNoReplace(path);
  if (moved == platform::MoveResult::kMoved) return platform::Status::Ok();
  return moved.error;
}

void DiskEffects::RemoveLeftover(const std::string& path) { platform::DeleteFile(path); }

InfoEncoding DiskEffects::EncodeInfoFile(const Station&, const std::string& work_folder, const std::string& name,
                                         const TextWriter& write) {
  // The encoder works on bare names in the current folder. When TEMP
  // cannot be made current, writing and removing work files in whatever
  // folder is current could destroy someone else's file.
  platform::CurrentFolderChange work(work_folder);
  if (!work.changed()) return InfoEncoding{std::nullopt, platform::Status::Ok(), work.error()};
  return EncodeWorkFile(name, write);
}

}  // namespace vellumix
