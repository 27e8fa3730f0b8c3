#include "driver/follow_up.h"

#include "driver/mail_files.h"

namespace vellumix {
namespace {

constexpr std::size_t kPieceLimit = 80;
constexpr int kPageHeaderLines = 5;

void CopyRest(platform::InputStream& in, platform::OutputStream& out) {
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) out.Write(piece);
}

// The subject of a re-sent bulletin: its mark, or its line end, gives way to
// the mark that keeps the copy from being converted again.
std::string ResentSubject(std::string_view line) {
  line = UpToNul(line);
  std::size_t cut = Contains(line, "^.") ? line.find('^') : line.find('\n');
  std::string subject(line.substr(0, cut));
  subject += " ^.txt\n";
  return subject;
}

void Drop(RunState& state, MailFolder folder, const MailWriter& write) {
  if (!DropMailFile(state, state.NameClock, folder, write)) EndRun();
}

}  // namespace

void WriteSystemReport(RunState& state) {
  Drop(state, MailFolder::kReceive, [&](platform::OutputStream& out, std::int32_t) {
    WriteReportHead(out, state.Profile.MYCALL, "SYSTEM", "Vellumix Report");
    out.Write("A message addressed to " + state.Header.TO + " has been processed.\n");
    out.Write("The template used was " + state.TemplateName + "\n");
  });
}

void WritePageCopy(RunState& state) {
  Drop(state, MailFolder::kReceive, [&](platform::OutputStream& out, std::int32_t) {
    platform::InputStream page = platform::InputStream::Open(state.PageFilePath);
    if (!page.is_open()) EndRun();
    WriteReportHead(out, state.Profile.MYCALL, "SYSTEM", "Vellumix to " + state.Header.TO);
    out.Put('\n');
    std::string piece;
    for (int i = 0; i < kPageHeaderLines; ++i) page.ReadPiece(piece, kPieceLimit);
    CopyRest(page, out);
    if (page.Failed()) EndRun();
  });
}

void ResendAsText(RunState& state) {
  platform::InputStream message = platform::InputStream::Open(state.MessagePath);
  if (!message.is_open()) EndRun();
  std::string type_line;
  message.ReadPiece(type_line, kPieceLimit);
  if (type_line.empty() || type_line.front() != 'B') return;
  Drop(state, MailFolder::kSend, [&](platform::OutputStream& out, std::int32_t) {
    message.Rewind();
    std::string piece;
    for (int line = 0; line < 3; ++line) {
      message.ReadPiece(piece, kPieceLimit);
      out.Write(piece);
    }
    message.ReadPiece(piece, kPieceLimit);
    out.Write(ResentSubject(piece));
    CopyRest(message, out);
    if (message.Failed()) EndRun();
  });
}

void WriteFollowUpMessages(RunState& state) {
  state.NameClock = static_cast<std::int32_t>(state.ClockReading - kDosEpochOffset);
  if (state.Settings.SYSTEM) WriteSystemReport(state);
  if (state.Settings.COPY) WritePageCopy(state);
  if (state.Settings.ASCII) ResendAsText(state);
}

}  // namespace vellumix
