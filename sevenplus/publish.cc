#include "sevenplus/publish.h"

#include "driver/mail_files.h"
#include "sevenplus/file_lookup.h"
#include "sevenplus/info_message.h"

namespace vellumix {
namespace {

// The new message goes to the same addressee: the message's first three
// lines are read again, and the message is not read after that.
void ReadAddressingLines(RunState& state) {
  platform::InputStream& message = state.MessageStream;
  message.Rewind();
  state.Header.TYPE = ReadHeaderField(message, 8);
  state.Header.TO = ReadHeaderField(message, 8);
  state.Header.ADDRESS = ReadHeaderField(message, 38);
  // Lines cut short by a failed read would send the message astray.
  if (message.Failed()) EndRun();
  message.Close();
}

}  // namespace

void PublishSevenPlusFile(RunState& state) {
  ReadAddressingLines(state);
  FileSearch search;
  ReadPublicDir(state, search);
  state.Published = PublishedFile{};
  state.Published.name = state.SevenPlusFileName;
  FindPublishedFile(state, search);
  if (!search.Found) return;
  if (!ReadFileDescription(state, search)) return;
  SendInfoMessage(state);
}

}  // namespace vellumix
