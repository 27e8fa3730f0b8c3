#include "driver/announcement.h"

#include "station/host_text.h"
#include "station/mail_files.h"
#include "station/packet_ini.h"
#include "sevenplus/file_lookup.h"
#include "sevenplus/info_message.h"
#include "station/station_profile.h"

namespace vellumix {
namespace {

// The new message goes to the same addressee: the message's first three
// lines are read again, and the message is not read after that.
void ReadAddressee(const Station& station, Message& message) {
  platform::InputStream& stream = message.stream;
  stream.Rewind();
  ReadHeaderLines(station, message, kAddressingLines);
  // Lines cut short by a failed read would send the message astray.
  if (stream.Failed())
    EndRun(Outcome::kMessageUnreadable, ShownPath(station, message.path),
           "cannot be read again for its addressee: nothing is announced");
  stream.Close();
}

// Everything before the info file is written: the addressee read again,
// PUB_DIR, the file found, its time and its description. Writes nothing.
PublishedFile PrepareAnnouncement(const Station& station, Message& message, std::string_view sevenplus_file_name,
                                  Explanations* explain) {
  const std::string message_file = ShownPath(station, message.path);
  ReadAddressee(station, message);
  FileSearch search;
  std::optional<Utf16Misfit> misfit;
  int public_dir_line = 0;
  std::optional<std::string> public_dir = ReadPublicDir(station, &misfit, &public_dir_line);
  const std::string packet_ini = ShownPath(station, PacketIniPath(station));
  if (misfit)
    EndRun(Outcome::kAnnouncementFailed, EndCause::kUtf16Misfit, ShownPath(station, PacketIniPath(station)),
           misfit->Rest() + ": nothing is announced", misfit->line);
  if (!public_dir)
    EndRun(Outcome::kAnnouncementFailed, EndCause::kFileMissing, ShownPath(station, PacketIniPath(station)),
           ": nothing is announced");
  // The whole file where no line names PUB_DIR: every line was looked at.
  ExplainRead(explain, {packet_ini, public_dir_line, public_dir_line == 0 ? Taken::kWholeFile : Taken::kLine});
  search.public_dir = *public_dir;
  // Without PUB_DIR the walk starts in the folder the run stands in.
  ExplainRead(explain, {search.public_dir.empty() ? std::string(".") : ShownPath(station, search.public_dir), 0,
                        Taken::kFolder});
  PublishedFile published;
  published.name = sevenplus_file_name;
  FindPublishedFile(station, search, published.name);
  if (!search.found)
    EndRun(Outcome::kNothingToAnnounce, message_file,
           "nothing is announced: " + published.name + " is in none of HTMLIB, HTMLMID or the PUB_DIR tree");
  std::optional<std::int32_t> time = ReadFileTime(search.found_path);
  if (!time)
    EndRun(Outcome::kAnnouncementFailed, ShownPath(station, search.found_path),
           "cannot be opened for its time: nothing is announced");
  published.time = *time;
  FileListing listing = ReadFileDescription(search, published);
  switch (listing.result) {
    case ListedResult::kListed:
      break;
    case ListedResult::kListUnreadable:
      if (listing.misfit)
        EndRun(Outcome::kAnnouncementFailed, EndCause::kUtf16Misfit, ShownPath(station, listing.list_path),
               listing.misfit->Rest() + ": nothing is announced", listing.misfit->line);
      // No list at all lists nothing: the file is not announced, as one
      // the list has no line for.
      if (!platform::Exists(listing.list_path))
        EndRun(Outcome::kNothingToAnnounce, EndCause::kNoLineForFile, ShownPath(station, listing.list_path),
               " " + ShownPath(station, search.found_path) + " is missing, so it has no line for " + published.name);
      EndRun(Outcome::kAnnouncementFailed, ShownPath(station, listing.list_path),
             "the FILENAME.LST beside " + ShownPath(station, search.found_path) + " cannot be read: nothing is announced");
    case ListedResult::kNotListed:
      EndRun(Outcome::kNothingToAnnounce, EndCause::kNoLineForFile, ShownPath(station, listing.list_path),
             " " + ShownPath(station, search.found_path) + " has no line for " + published.name);
  }
  ExplainChange(explain, message_file, 0,
          "announces " + ShownPath(station, search.found_path) + " (folder " + published.folder + ", \"" +
              published.description + "\") to " + message.header.TO + ": " + std::string(kInfoQueued));
  return published;
}

// Writes the info file in the station's TEMP folder, has it encoded and
// queues the encoding in mail\send to the message's addressee. Always ends
// the run; the work files are gone by then.
[[noreturn]] void SendInfoMessage(const Station& station, const MessageHeader& header,
                                  const PublishedFile& published, Effects& effects, Explanations* explain) {
  const std::string work = WorkFolder(station);
  const StationProfile profile = LoadStationProfile(station);
  const std::string send = MailFolderPath(station, MailFolder::kSend);
  if (!platform::IsFolder(send))
    EndRun(Outcome::kAnnouncementFailed, FolderNotThere(send), ShownPath(station, send),
           ": the information message cannot be queued");
  // The encoder writes its work files in TEMP; the encoding is queued in
  // mail\send: a folder that takes no new file is told as such, not as the
  // encoder's failure.
  for (const std::string& folder : {send, work})
    if (platform::IsFolder(folder))
      if (const platform::Status may = platform::MayCreateIn(folder); !may)
        EndRun(Outcome::kAnnouncementFailed, EndCause::kNoNewFile, ShownPath(station, folder),
               ": " + may.error().words + ": nothing is announced");
  // The work files of an earlier run are removed before the encoding; a
  // folder under one of their names cannot be, and no encoding comes.
  for (const std::string& name : WorkFileNames(InfoFileName(published.name)))
    if (platform::IsFolder(work + name))
      EndRun(Outcome::kAnnouncementFailed, EndCause::kFolderInTheWay, ShownPath(station, work + name),
             ": the info file cannot be encoded: nothing is announced");
  ExplainProfileValue(explain, station, profile, "$MYCALL");
  const InfoEncoding encoded =
      effects.EncodeInfoFile(station, work, InfoFileName(published.name),
                             [&](platform::OutputStream& out) { WriteInfoFile(out, published, profile.MYCALL); });
  if (const platform::SystemError& refused = encoded.work_folder.error(); !encoded.work_folder) {
    // Told alike on both systems: Windows answers a file in the folder's
    // place as an invalid folder name, not as one it did not find.
    if (refused.NotFound() || !platform::IsFolder(work))
      EndRun(Outcome::kAnnouncementFailed, FolderNotThere(work), ShownPath(station, work),
             ": the announcement cannot be encoded, nothing is queued");
    EndRun(Outcome::kAnnouncementFailed, ShownPath(station, work),
           "cannot be entered: " + refused.words + ": the announcement cannot be encoded, nothing is queued");
  }
  // A library that does not load is told by its own file, not by TEMP\.
  if (const platform::Status& library = encoded.encoder; !library)
    EndRun(Outcome::kAnnouncementFailed, EndCause::kEncoderFailed,
           std::string(platform::LastPathElement(library.error().path)), EncoderRefusal(library.error()));
  if (!encoded.pieces)
    EndRun(Outcome::kAnnouncementFailed, EndCause::kEncoderFailed, ShownPath(station, work),
           " wrote no whole encoding of the info file: nothing is queued");
  // The queue name counts on from a reading of its own: this path never
  // read the run's clock.
  std::int32_t name_clock = NameClockAt(platform::ReadClock());
  const platform::Status queued = effects.QueueMail(station, name_clock, MailFolder::kSend,
                                        [&](platform::OutputStream& out, std::int32_t number) {
                                          WriteInfoMessage(out, header, number, *encoded.pieces);
                                        });
  if (!queued) {
    if (queued.error().NotFound())
      EndRun(Outcome::kAnnouncementFailed, EndCause::kMissing, ShownPath(station, send),
             ": the information message cannot be queued");
    EndRun(Outcome::kAnnouncementFailed, ShownPath(station, send),
           "the information message cannot be queued here: " + queued.error().words);
  }
  EndRun(Outcome::kAnnounced, ShownPath(station, send), std::string(kInfoQueued));
}

}  // namespace

void PublishSevenPlusFile(const Station& station, Message& message, std::string_view sevenplus_file_name,
                          Effects& effects, Explanations* explain) {
  const PublishedFile published = PrepareAnnouncement(station, message, sevenplus_file_name, explain);
  SendInfoMessage(station, message.header, published, effects, explain);
}

}  // namespace vellumix
