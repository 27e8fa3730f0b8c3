// Everything a run does to the station, behind one interface: the page put
// in place of the message, the mail files posted, the library copies and
// logs, the announcement encoded and queued, the intent records. Whoever
// starts a run hands it the implementation once: the program its disk
// (driver/disk_effects.h), vellumix-check one of its own that writes
// nothing (check/). No step knows which.
#ifndef VELLUMIX_STATION_EFFECTS_H_
#define VELLUMIX_STATION_EFFECTS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"
#include "platform/system_error.h"
#include "station/mail_files.h"
#include "station/records.h"
#include "station/roll_forward.h"
#include "station/station_layout.h"

namespace vellumix {

// A page being made in mail\ under a name of its own, until it is put in
// place of the message.
class PageDraft {
 public:
  virtual ~PageDraft() = default;
  // False when the page cannot be made there; error() then says why.
  virtual bool is_open() const = 0;
  // Why the page could not be made, or written whole.
  virtual platform::SystemError error() const = 0;
  virtual platform::OutputStream& out() = 0;
  // Ends the page: whole and, on the disk, flushed. Fails when it is not.
  virtual platform::Status Finish() = 0;
  // The page as made, from its start.
  virtual platform::InputStream ReadBack() const = 0;
  // The record that lets a next run post `follow_ups` once the page has
  // gone out; nullopt when it cannot be written.
  virtual std::optional<IntentRecord> RecordFollowUps(const Station& station,
                                                      std::vector<PendingMail>& follow_ups) = 0;
  // Puts the page in place of the message at `message_path` in one step.
  virtual platform::Status ReplaceMessage(const std::string& message_path) = 0;
};

// Whether a move into a library left the file where it came from, and
// whether the library now holds it.
struct LibraryMove {
  bool source_left = true;
  bool target_present = false;
};

// Writes a file's text.
using TextWriter = std::function<void(platform::OutputStream& out)>;

class Effects {
 public:
  virtual ~Effects() = default;

  // Takes the station for this run: its lock, then what cut-off runs
  // committed to is finished and what they left swept. The run ends when
  // the lock cannot be had or that work cannot be finished now.
  virtual void HoldStation(const Station& station) = 0;

  virtual std::unique_ptr<PageDraft> StartPage(const Station& station) = 0;
  // The page that replaced the message, from its start; not open when it
  // cannot be read back.
  virtual platform::InputStream ReadPlacedPage(const std::string& message_path) = 0;

  // A mail file for `folder` written whole, waiting until it is posted;
  // why not when it cannot be written whole.
  virtual platform::Result<PendingMail> PrepareMail(const Station& station, MailFolder folder,
                                                    const MailText& write) = 0;
  // Moves a prepared mail file to the next free name of its folder; why
  // not, with the system's code, where it cannot be.
  virtual platform::Status PostMail(const Station& station, std::int32_t& counter, PendingMail& mail) = 0;
  // Writes a mail file and posts it at once (DropMailFile). Fails when it
  // cannot be.
  virtual platform::Status QueueMail(const Station& station, std::int32_t& counter, MailFolder folder,
                         const MailWriter& write) = 0;

  // Moves an arrived file into its library, with a report to the operator
  // signed by `mycall`.
  virtual LibraryMove MoveIntoLibrary(const Station& station, std::string_view mycall, const std::string& source,
                                      const std::string& target) = 0;
  // Writes the library log at `path` whole, then puts it in place: over the
  // old log, with its permissions, or for a `first` log never over one that
  // appeared meanwhile. A log the system would not let be replaced (a
  // read-only one, one held past the wait) is left as it stands. What
  // happened, with the system's code: the library step words it.
  virtual platform::Status WriteLibraryLog(const Station& station, const std::string& path, bool first,
                                           const TextWriter& write) = 0;
  // A file of the temporary pattern that a killed run left in a library.
  virtual void RemoveLeftover(const std::string& path) = 0;

  // Writes the info file `name` in the station's work folder `work_folder`,
  // has the encoder library encode it, and returns the encoding read back;
  // the work files are gone afterwards. Tells why the work folder could not
  // be used, and has no pieces where no whole encoding came.
  virtual InfoEncoding EncodeInfoFile(const Station& station, const std::string& work_folder,
                                      const std::string& name, const TextWriter& write) = 0;
};

}  // namespace vellumix

#endif  // VELLUMIX_STATION_EFFECTS_H_
