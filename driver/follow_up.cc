#include "driver/follow_up.h"

namespace vellumix {
namespace {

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

PendingMail Prepare(const RunState& state, MailFolder folder, const MailText& write) {
  std::optional<PendingMail> mail = PrepareMailFile(state, folder, write);
  if (!mail) EndRun();
  return std::move(*mail);
}

}  // namespace

PendingMail WriteSystemReport(RunState& state) {
  return Prepare(state, MailFolder::kReceive, [&](platform::OutputStream& out) {
    WriteReportHead(out, state.Profile.MYCALL, "SYSTEM", "Vellumix Report");
    out.Write("A message addressed to " + state.Header.TO + " has been processed.\n");
    out.Write("The template used was " + state.TemplateName + "\n");
  });
}

PendingMail WritePageCopy(RunState& state) {
  platform::InputStream page = platform::InputStream::Open(state.Page.path());
  if (!page.is_open()) EndRun();
  return Prepare(state, MailFolder::kReceive, [&](platform::OutputStream& out) {
    WriteReportHead(out, state.Profile.MYCALL, "SYSTEM", "Vellumix to " + state.Header.TO);
    out.Put('\n');
    std::string piece;
    for (int i = 0; i < kPageHeaderLines; ++i) page.ReadPiece(piece, kPieceLimit);
    CopyRest(page, out);
    if (page.Failed()) EndRun();
  });
}

std::optional<PendingMail> ResendAsText(RunState& state) {
  platform::InputStream message = platform::InputStream::Open(state.MessagePath);
  if (!message.is_open()) EndRun();
  std::string type_line;
  message.ReadPiece(type_line, kPieceLimit);
  if (type_line.empty() || type_line.front() != 'B') return std::nullopt;
  return Prepare(state, MailFolder::kSend, [&](platform::OutputStream& out) {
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

std::vector<PendingMail> PrepareFollowUpMessages(RunState& state) {
  std::vector<PendingMail> follow_ups;
  if (state.Settings.SYSTEM) follow_ups.push_back(WriteSystemReport(state));
  if (state.Settings.COPY) follow_ups.push_back(WritePageCopy(state));
  if (state.Settings.ASCII) {
    if (std::optional<PendingMail> resend = ResendAsText(state)) follow_ups.push_back(std::move(*resend));
  }
  return follow_ups;
}

void PostFollowUpMessages(RunState& state, std::vector<PendingMail>& follow_ups) {
  state.NameClock = NameClockAt(state.ClockReading);
  for (PendingMail& mail : follow_ups) PostMailFile(state, state.NameClock, mail);
}

}  // namespace vellumix
