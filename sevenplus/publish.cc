#include "sevenplus/publish.h"

#include "run/mail_files.h"
#include "run/packet_ini.h"
#include "sevenplus/file_lookup.h"
#include "sevenplus/info_message.h"

namespace vellumix {
namespace {

// The new message goes to the same addressee: the message's first three
// lines are read again, and the message is not read after that.
void ReadAddressee(const Station& station, Message& message) {
  platform::InputStream& stream = message.MessageStream;
  stream.Rewind();
  ReadHeaderLines(station, message, kAddressingLines);
  // Lines cut short by a failed read would send the message astray.
  if (stream.Failed())
    EndRun(Outcome::kMessageUnreadable, ShownPath(station, message.MessagePath),
           "cannot be read again for its addressee: nothing is announced");
  stream.Close();
}

// Everything before the info file is written: the addressee read again,
// PUB_DIR, the file found, its time and its description. Writes nothing.
void PrepareAnnouncement(RunState& state) {
  const Station& station = state.station;
  const std::string message_file = ShownPath(station, state.message.MessagePath);
  ReadAddressee(station, state.message);
  FileSearch search;
  std::optional<Utf16Misfit> misfit;
  std::optional<std::string> public_dir = ReadPublicDir(station, &misfit);
  if (misfit)
    EndRun(Outcome::kAnnouncementFailed, ShownPath(station, PacketIniPath(station)),
           misfit->Why() + ": nothing is announced", misfit->line);
  if (!public_dir)
    EndRun(Outcome::kAnnouncementFailed, ShownPath(station, PacketIniPath(station)),
           "missing or unreadable: nothing is announced");
  search.PublicDir = *public_dir;
  PublishedFile& published = state.announcement.Published;
  published = PublishedFile{};
  published.name = state.announcement.SevenPlusFileName;
  FindPublishedFile(station, search, published.name);
  if (!search.Found)
    EndRun(Outcome::kNothingToAnnounce, message_file,
           "nothing is announced: " + published.name + " is in none of HTMLIB, HTMLMID or the PUB_DIR tree");
  std::optional<std::int32_t> time = ReadFileTime(search.FoundPath);
  if (!time)
    EndRun(Outcome::kAnnouncementFailed, ShownPath(station, search.FoundPath),
           "cannot be opened for its time: nothing is announced");
  published.time = *time;
  FileListing listing = ReadFileDescription(search, published);
  switch (listing.result) {
    case ListedResult::kListed:
      break;
    case ListedResult::kListUnreadable:
      EndRun(Outcome::kAnnouncementFailed, ShownPath(station, listing.list_path),
             "the FILENAME.LST beside " + ShownPath(station, search.FoundPath) + " cannot be read: nothing is announced");
    case ListedResult::kNotListed:
      EndRun(Outcome::kNothingToAnnounce, ShownPath(station, listing.list_path),
             "nothing is announced: the FILENAME.LST beside " + ShownPath(station, search.FoundPath) +
                 " has no line for " + published.name);
  }
  Explain(state.explain, message_file, 0,
          "announces " + ShownPath(station, search.FoundPath) + " (folder " + published.folder + ", \"" +
              published.description + "\") to " + state.message.Header.TO + ": " + std::string(kInfoQueued));
}

}  // namespace

void PublishSevenPlusFile(RunState& state) {
  PrepareAnnouncement(state);
  SendInfoMessage(state);
}

}  // namespace vellumix
