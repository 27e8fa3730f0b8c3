#include "sevenplus/publish.h"

#include "run/mail_files.h"
#include "sevenplus/file_lookup.h"
#include "sevenplus/info_message.h"

namespace vellumix {
namespace {

// The new message goes to the same addressee: the message's first three
// lines are read again, and the message is not read after that.
void ReadAddressee(RunState& state) {
  platform::InputStream& message = state.MessageStream;
  message.Rewind();
  ReadAddressingLines(message, state.Header);
  // Lines cut short by a failed read would send the message astray.
  if (message.Failed()) EndRun();
  message.Close();
}

}  // namespace

bool PrepareAnnouncement(RunState& state, FileSearch& search) {
  ReadAddressee(state);
  ReadPublicDir(state, search);
  state.Published = PublishedFile{};
  state.Published.name = state.SevenPlusFileName;
  FindPublishedFile(state, search);
  if (!search.Found) return false;
  return ReadFileDescription(state, search);
}

void PublishSevenPlusFile(RunState& state) {
  FileSearch search;
  if (PrepareAnnouncement(state, search)) SendInfoMessage(state);
}

}  // namespace vellumix
