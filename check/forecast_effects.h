// The run's effects foretold: what vellumix-check runs. Nothing of the
// station is written, moved or removed, and its lock is left alone; each
// effect looks at the folders the disk would use and fails where the disk
// would, and the announcement is really encoded, in a scratch folder
// outside the station. The page that would replace the message is kept.
#ifndef VELLUMIX_CHECK_FORECAST_EFFECTS_H_
#define VELLUMIX_CHECK_FORECAST_EFFECTS_H_

#include <string>
#include <string_view>

#include "station/effects.h"
#include "station/outcome.h"
#include "station/records.h"

namespace vellumix::check {

class ForecastEffects : public Effects {
 public:
  void HoldStation(const Station& station) override;
  std::unique_ptr<PageDraft> StartPage(const Station& station) override;
  platform::InputStream ReadPlacedPage(const std::string& message_path) override;
  platform::Result<PendingMail> PrepareMail(const Station& station, MailFolder folder, const MailText& write) override;
  platform::Status PostMail(const Station& station, std::int32_t& counter, PendingMail& mail) override;
  platform::Status QueueMail(const Station& station, std::int32_t& counter, MailFolder folder, const MailWriter& write) override;
  LibraryMove MoveIntoLibrary(const Station& station, std::string_view mycall, const std::string& source,
                              const std::string& target) override;
  platform::Status WriteLibraryLog(const Station& station, const std::string& path, bool first,
                                   const TextWriter& write) override;
  void RemoveLeftover(const std::string& path) override;
  InfoEncoding EncodeInfoFile(const Station& station, const std::string& work_folder, const std::string& name,
                              const TextWriter& write) override;

  // The page that would have replaced the message, as its bytes on the disk.
  std::string& placed_page() { return placed_page_; }

 private:
  std::string placed_page_;
};

// What a run would do with the message at `message_path` in the station at
// `home`: the run itself on the forecast's effects, standing in the home
// folder as a run Corvina starts does, recording its decisions and what it
// read in `explain`. The page it would make, if any, is put in `page`.
RunEnd ForecastRun(std::string_view home, std::string_view message_path, Explanations& explain,
                   std::string* page = nullptr);

}  // namespace vellumix::check

#endif  // VELLUMIX_CHECK_FORECAST_EFFECTS_H_
