#include "driver/forecast_effects.h"

#include "platform/platform.h"
#include "sevenplus/info_message.h"
#include "station/outcome.h"

namespace vellumix {
namespace {

// The page held as its bytes. The run makes its page in mail\: without the
// folder it makes none.
class ForecastPage : public PageDraft {
 public:
  ForecastPage(const Station& station, std::string& placed)
      : open_(platform::IsFolder(MailWaitingFolder(station))), placed_(placed) {
    if (open_) out_ = platform::OutputStream::IntoText(*text_);
  }

  bool is_open() const override { return open_; }
  platform::OutputStream& out() override { return out_; }
  bool Finish() override { return out_.Close(); }
  platform::InputStream ReadBack() const override { return platform::InputStream::FromText(*text_); }
  // The record would lie in mail\, which the page already needs.
  std::optional<IntentRecord> RecordFollowUps(const Station&, std::vector<PendingMail>&) override {
    return IntentRecord{};
  }
  bool ReplaceMessage(const std::string&) override {
    placed_ = std::move(*text_);
    return true;
  }

 private:
  bool open_;
  std::string& placed_;
  // Apart, so that the stream writing into it may be moved.
  std::unique_ptr<std::string> text_ = std::make_unique<std::string>();
  platform::OutputStream out_;
};

}  // namespace

// A forecast only looks: what cut-off runs left stays for the next run.
void ForecastEffects::HoldStation(const Station&) {}

std::unique_ptr<PageDraft> ForecastEffects::StartPage(const Station& station) {
  return std::make_unique<ForecastPage>(station, placed_page_);
}

// Read back as the run reads its page from the disk.
platform::InputStream ForecastEffects::ReadPlacedPage(const std::string&) {
  return platform::InputStream::FromText(placed_page_);
}

// Written as the run writes it, so that what its writing would meet (a page
// that cannot be read back) is met here too; then let go.
std::optional<PendingMail> ForecastEffects::PrepareMail(const Station& station, MailFolder folder,
                                                        const MailText& write) {
  if (!platform::IsFolder(MailWaitingFolder(station))) return std::nullopt;
  std::string text;
  platform::OutputStream out = platform::OutputStream::IntoText(text);
  write(out);
  return PendingMail{folder, platform::PendingFile()};
}

void ForecastEffects::PostMail(const Station&, std::int32_t&, PendingMail&) {}

bool ForecastEffects::QueueMail(const Station& station, std::int32_t& counter, MailFolder folder,
                                const MailWriter& write) {
  if (!platform::IsFolder(MailWaitingFolder(station)) || !platform::IsFolder(MailFolderPath(station, folder)))
    return false;
  std::string text;
  platform::OutputStream out = platform::OutputStream::IntoText(text);
  write(out, counter);
  return true;
}

LibraryMove ForecastEffects::MoveIntoLibrary(const Station&, std::string_view, const std::string&,
                                             const std::string&) {
  return LibraryMove{false, true};
}

void ForecastEffects::WriteLibraryLog(const Station&, const std::string&, bool, const TextWriter&) {}

void ForecastEffects::RemoveLeftover(const std::string&) {}

std::optional<std::vector<std::string>> ForecastEffects::EncodeInfoFile(const Station& station,
                                                                        const std::string& work_folder,
                                                                        const std::string& name,
                                                                        const TextWriter& write) {
  if (!platform::IsFolder(work_folder))
    EndRun(Outcome::kAnnouncementFailed, ShownPath(station, work_folder),
           "missing: the announcement cannot be encoded, nothing is queued");
  // The same encoder asked the same question, in a folder of its own
  // outside the station; the folder is gone afterwards.
  std::string scratch = platform::MakeScratchFolder();
  if (scratch.empty()) return std::nullopt;
  std::optional<std::vector<std::string>> pieces;
  {
    platform::CurrentFolderChange work(scratch);
    if (work.changed()) pieces = EncodeWorkFile(name, write);
  }
  platform::RemoveFolder(scratch);
  return pieces;
}

}  // namespace vellumix
