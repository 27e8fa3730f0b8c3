// The run's effects carried out on the disk: what a real run does.
#ifndef VELLUMIX_DRIVER_DISK_EFFECTS_H_
#define VELLUMIX_DRIVER_DISK_EFFECTS_H_

#include <optional>

#include "platform/platform.h"
#include "station/effects.h"

namespace vellumix {

class DiskEffects : public Effects {
 public:
  void HoldStation(const Station& station) override;
  std::unique_ptr<PageDraft> StartPage(const Station& station) override;
  platform::InputStream ReadPlacedPage(const std::string& message_path) override;
  platform::Result<PendingMail> PrepareMail(const Station& station, MailFolder folder,
                                            const MailText& write) override;
  platform::Status PostMail(const Station& station, std::int32_t& counter, PendingMail& mail) override;
  platform::Status QueueMail(const Station& station, std::int32_t& counter, MailFolder folder,
                             const MailWriter& write) override;
  LibraryMove MoveIntoLibrary(const Station& station, std::string_view mycall, const std::string& source,
                              const std::string& target) override;
  platform::Status WriteLibraryLog(const Station& station, const std::string& path, bool first,
                                   const TextWriter& write) override;
  void RemoveLeftover(const std::string& path) override;
  InfoEncoding EncodeInfoFile(const Station& station, const std::string& work_folder, const std::string& name,
                              const TextWriter& write) override;

  // Whether the run holds its station, which trimming the journal needs.
  bool holds_station() const { return lock_.has_value(); }

 private:
  // Held from HoldStation to the end of the run.
  std::optional<platform::StationLock> lock_;
};

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_DISK_EFFECTS_H_
