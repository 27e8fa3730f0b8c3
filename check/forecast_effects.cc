#include "check/forecast_effects.h"

#include "driver/run_message.h"
#include "platform/platform.h"
#include "sevenplus/info_message.h"
#include "station/outcome.h"

namespace vellumix::check {
namespace {

// The page held as its bytes. The run makes its page in mail\: where the
// system would refuse to make a file there, the forecast is refused with
// the same code, and so the same words.
class ForecastPage : public PageDraft {
 public:
  ForecastPage(const Station& station, std::string& placed)
      : made_(platform::ProbeCreateIn(MailWaitingFolder(station))), placed_(placed) {
    if (made_) out_ = platform::OutputStream::IntoText(*text_);
  }

  bool is_open() const override { return made_.ok(); }
  platform::SystemError error() const override { return made_.error(); }
  platform::OutputStream& out() override { return out_; }
  // Text held in memory is whole once written.
  platform::Status Finish() override {
    out_.Close();
    return platform::Status::Ok();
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
  platform::Status made_;
  std::string& placed_;
  // Apart, so that the stream writing into it may be moved.
  std::unique_ptr<std::string> text_ = std::make_unique<std::string>();
  platform::OutputStream out_;
};

// The current folder as the system names it, ending with a separator of
// the kind it uses; empty where it cannot be told.
std::string CurrentFolderPath() {
  std::string whole = platform::CurrentFolder().value_or(std::string());
  if (whole.empty() || platform::IsPathSeparator(whole.back())) return whole;
  const std::size_t last = whole.find_last_of("\\/");
  whole += last == std::string::npos ? '\\' : whole[last];
  return whole;
}

// A path as it reads from anywhere: the folder it lies in as the system
// names it once entered, and its name; as given where that folder cannot
// be entered.
std::string AsFromAnywhere(std::string_view path) {
  const std::string_view name = platform::LastPathElement(path);
  const std::string folder(path.substr(0, path.size() - name.size()));
  platform::CurrentFolderChange there(folder.empty() ? std::string_view(".") : std::string_view(folder));
  const std::string whole = there.changed() ? CurrentFolderPath() : std::string();
  if (whole.empty()) return std::string(path);
  return whole + std::string(name);
}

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
  if (platform::Status room = platform::ProbeCreateIn(MailWaitingFolder(station)); !room) return room.error();
  std::string text;
  platform::OutputStream out = platform::OutputStream::IntoText(text);
  write(out);
  return PendingMail{folder, platform::PendingFile(), {}};
}

platform::Status ForecastEffects::PostMail(const Station&, std::int32_t&, PendingMail&) {
  return platform::Status::Ok();
}

platform::Status ForecastEffects::QueueMail(const Station& station, std::int32_t& counter, MailFolder folder,
                                            const MailWriter& write) {
  for (const std::string& needed : {MailWaitingFolder(station), MailFolderPath(station, folder)})
    if (platform::Status room = platform::ProbeCreateIn(needed); !room) return room;
  std::string text;
  platform::OutputStream out = platform::OutputStream::IntoText(text);
  write(out, counter);
  return platform::Status::Ok();
}

LibraryMove ForecastEffects::MoveIntoLibrary(const Station&, std::string_view, const std::string&,
                                             const std::string&) {
  return LibraryMove{false, true};
}

// The disk's log goes in place only where the system allows it
// (PendingFile::CommitInPlaceOf): the same question, asked here, gives the
// refusal the run meets, code and words.
platform::Status ForecastEffects::WriteLibraryLog(const Station&, const std::string& path, bool, const TextWriter&) {
  return platform::MayPutInPlace(path);
}

void ForecastEffects::RemoveLeftover(const std::string&) {}

InfoEncoding ForecastEffects::EncodeInfoFile(const Station&, const std::string& work_folder, const std::string& name,
                                             const TextWriter& write) {
  // Entering the work folder changes nothing in it, and is refused as the
  // run's entering would be.
  {
    platform::CurrentFolderChange work(work_folder);
    if (!work.changed()) return InfoEncoding{std::nullopt, platform::Status::Ok(), work.error()};
  }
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
                   std::string* page) {
  RunState state;
  state.message.path = AsFromAnywhere(message_path);
  // Corvina starts a run in the home folder: a relative PUB_DIR, or none,
  // is read from there, whatever folder the check was started in.
  platform::CurrentFolderChange at_home(home.empty() ? std::string_view(".") : home);
  std::string whole_home = at_home.changed() ? CurrentFolderPath() : std::string();
  if (whole_home.empty()) {
    state.message.path = std::string(message_path);
    whole_home = std::string(home);
  }
  state.station = StationAt(whole_home);
  state.explain = &explain;
  ForecastEffects forecast;
  RunEnd end = RunMessage(state, forecast);
  if (page != nullptr && end.outcome == Outcome::kConverted) *page = std::move(forecast.placed_page());
  return end;
}

}  // namespace vellumix::check
