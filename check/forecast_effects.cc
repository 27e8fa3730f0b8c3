#include "check/forecast_effects.h"

#include "driver/run_message.h"
#include "platform/platform.h"
#include "sevenplus/info_message.h"
#include "station/outcome.h"

namespace vellumix::check {
namespace {

// The page held as its bytes. The run makes its page in mail\: without the
// folder it makes none.
class ForecastPage : public PageDraft {
 public:
  ForecastPage(const Station& station, std::string& placed)
      : folder_(MailWaitingFolder(station)), open_(platform::IsFolder(folder_)), placed_(placed) {
    if (open_) out_ = platform::OutputStream::IntoText(*text_);
  }

  bool is_open() const override { return open_; }
  platform::SystemError error() const override {
    return open_ ? platform::SystemError{} : platform::NotFoundByLayer(folder_, "the folder is missing");
  }
  platform::OutputStream& out() override { return out_; }
  platform::Status Finish() override {
    if (out_.Close()) return platform::Status::Ok();
    return platform::RefusedByLayer(folder_, "the page could not be written");
  }
  platform::InputStream ReadBack() const override { return platform::InputStream::FromText(*text_); }
  // The record would lie in mail\, which the page already needs.
  std::optional<IntentRecord> RecordFollowUps(const Station&, std::vector<PendingMail>&) override {
    return IntentRecord{};
  }
  platform::Status ReplaceMessage(const std::string&) override {
    placed_ = std::move(*text_);
    return platform::Status::Ok();
  }

 private:
  std::string folder_;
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
platform::Result<PendingMail> ForecastEffects::PrepareMail(const Station& station, MailFolder folder,
                                                           const MailText& write) {
  const std::string waiting = MailWaitingFolder(station);
  if (!platform::IsFolder(waiting)) return platform::NotFoundByLayer(waiting, "the folder is missing");
  std::string text;
  platform::OutputStream out = platform::OutputStream::IntoText(text);
  write(out);
  return PendingMail{folder, platform::PendingFile(), {}};
}

void ForecastEffects::PostMail(const Station&, std::int32_t&, PendingMail&) {}

platform::Status ForecastEffects::QueueMail(const Station& station, std::int32_t& counter, MailFolder folder,
                                            const MailWriter& write) {
  for (const std::string& needed : {MailWaitingFolder(station), MailFolderPath(station, folder)})
    if (!platform::IsFolder(needed)) return platform::NotFoundByLayer(needed, "the folder is missing");
  std::string text;
  platform::OutputStream out = platform::OutputStream::IntoText(text);
  write(out, counter);
  return platform::Status::Ok();
}

LibraryMove ForecastEffects::MoveIntoLibrary(const Station&, std::string_view, const std::string&,
                                             const std::string&) {
  return LibraryMove{false, true};
}

void ForecastEffects::WriteLibraryLog(const Station&, const std::string&, bool, const TextWriter&) {}

void ForecastEffects::RemoveLeftover(const std::string&) {}

InfoEncoding ForecastEffects::EncodeInfoFile(const Station& station, const std::string& work_folder,
                                             const std::string& name, const TextWriter& write) {
  if (!platform::IsFolder(work_folder))
    EndRun(Outcome::kAnnouncementFailed, EndCause::kFolderMissing, ShownPath(station, work_folder),
           ": the announcement cannot be encoded, nothing is queued");
  // The same encoder asked the same question, in a folder of its own
  // outside the station; the folder is gone afterwards.
  platform::Result<std::string> scratch = platform::MakeScratchFolder();
  if (!scratch) return InfoEncoding{};
  InfoEncoding encoding;
  {
    platform::CurrentFolderChange work(*scratch);
    if (work.changed()) encoding = EncodeWorkFile(name, write);
  }
  (void)platform::RemoveFolder(*scratch);
  return encoding;
}

RunEnd ForecastRun(std::string_view home, std::string_view message_path, Explanations& explain,
                   std::string* page, ForecastReading* reading) {
  RunState state;
  state.station = StationAt(home);
  state.message.path = std::string(message_path);
  state.explain = &explain;
  ForecastEffects forecast;
  RunEnd end = RunMessage(state, forecast);
  if (page != nullptr && end.outcome == Outcome::kConverted) *page = std::move(forecast.placed_page());
  if (reading != nullptr)
    *reading = ForecastReading{state.inputs, state.message.header,
                               explain.LinesRead(ShownPath(state.station, SettingsPath(state.station)))};
  return end;
}

}  // namespace vellumix::check
