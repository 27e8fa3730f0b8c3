// What a run began and committed to is finished even when the run is cut
// off, by a kill or a power cut.
//
// Before a commit that brings follow-ups (the page replacing the message, a
// library copy taking its name), the run writes an intent record: which
// commit, which prepared mail files wait in mail\ to be posted once it has
// happened, and what to delete after. The record is whole on the disk, its
// folder flushed, before the commit is made. The commit itself is the
// decision: the page went out when its pending file no longer stands under
// its temporary name (it was moved over the message); a library move
// happened when the library holds the file whole, with the source's bytes.
//
// The next run, holding the station lock and before it sweeps temporary
// files, reads every record left behind. For a commit that happened it
// posts each follow-up still waiting (one that was posted waits no more, so
// none goes out twice) and deletes a moved source; for one that did not it
// removes the record only, and the waiting files go with the other
// leftovers. No follow-up ever tells of a page that did not go out.
//
// Records lie in mail\, where the page and the mail files wait: there, a
// removal that outlasts a power cut implies that every earlier removal in
// the folder did, so no record is ever seen without the pending page it
// judges by.
#ifndef VELLUMIX_STATION_ROLL_FORWARD_H_
#define VELLUMIX_STATION_ROLL_FORWARD_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/pending_file.h"
#include "station/mail_files.h"

namespace vellumix {

class IntentRecord {
 public:
  // Before `page`, waiting in mail\ of the station, replaces the
  // message; `follow_ups` are posted once it has.
  static IntentRecord ForPage(const Station& station, platform::PendingFile& page,
                              std::vector<PendingMail>& follow_ups);
  // Before `copy` takes the name `target` in a library, moving `source` in
  // (both paths under the home folder); `report`, where there is one, is
  // posted once it has, and the source deleted.
  static IntentRecord ForRelocation(const Station& station, platform::PendingFile& copy, std::string_view source,
                                    std::string_view target, PendingMail* report);

  IntentRecord() = default;
  // Before the commit, the record goes (a record that cannot be removed
  // keeps the guarded file on the disk, so that it still reads as "not
  // done"). After it, the record and every follow-up not yet posted stay
  // for the next run. Either way before the pending files themselves go:
  // declare the record after them.
  ~IntentRecord();
  IntentRecord(IntentRecord&& other) noexcept;
  IntentRecord& operator=(IntentRecord&& other) noexcept;
  IntentRecord(const IntentRecord&) = delete;
  IntentRecord& operator=(const IntentRecord&) = delete;

  // Whether the record is on the disk: without it the commit is not made.
  bool written() const { return !path_.empty(); }
  // Everything it names is done: the record goes.
  void Done();

 private:
  void Leave();

  std::string path_;
  platform::PendingFile* guarded_ = nullptr;
  std::vector<platform::PendingFile*> follow_ups_;
};

// Finishes or undoes what every record in mail\ of the station names, and
// removes the records. Called holding the station lock, before
// temporary files are swept. False when a record could not be read or
// removed: the temporary files must then stay as they are.
bool FinishInterruptedWork(const Station& station);

// Removes the temporary files killed runs left in the folders a run sweeps
// (platform/own_file_names.h); called after FinishInterruptedWork, which
// may still post some of them. The library folders are swept as the log
// upkeep lists them.
void RemoveLeftovers(const Station& station);

// A record left in mail\, as the next run reads it: not a whole record
// (removed with the leftovers), or the work it names; the system's words
// where it cannot be read (every run then leaves its message as it came).
enum class IntentRecordReading { kNotWhole, kPage, kLibraryMove };
platform::Result<IntentRecordReading> ReadIntentRecord(const std::string& path);

// Deletes the source of a finished library move and puts the deletion on
// the disk.
void RemoveMovedSource(std::string_view source);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_ROLL_FORWARD_H_
