#include "driver/follow_up.h"

#include "platform/platform.h"
#include "station/host_text.h"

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

// One follow-up written whole for `folder`.
std::optional<PendingMail> Prepare(const RunState& state, Effects& effects, MailFolder folder, std::string_view what,
                                   const MailText& write) {
  const std::string folder_path = MailFolderPath(state.station, folder);
  const std::string shown = ShownPath(state.station, folder_path);
  // A file that could never be posted must not let the page go out.
  if (!platform::IsFolder(folder_path))
    EndRun(Outcome::kFollowUpNotWritten, shown,
           "missing, so " + std::string(what) + " cannot be written: the message goes out unconverted");
  platform::Result<PendingMail> mail = effects.PrepareMail(state.station, folder, write);
  if (!mail)
    EndRun(Outcome::kFollowUpNotWritten, ShownPath(state.station, MailWaitingFolder(state.station)),
           std::string(what) + " cannot be written whole: " + mail.error().Describe() +
               ": the message goes out unconverted");
  mail->what = std::string(what);
  return std::move(*mail);
}

std::optional<PendingMail> WriteSystemReport(const RunState& state, Effects& effects, const AssembledPage& page) {
  return Prepare(state, effects, MailFolder::kReceive, "a \"Vellumix Report\" naming the addressee and template (SYSTEM)",
                 [&](platform::OutputStream& out) {
                   WriteReportHead(out, state.inputs.profile.MYCALL, "SYSTEM", "Vellumix Report");
                   out.Write("A message addressed to " + state.message.header.TO + " has been processed.\n");
                   out.Write("The template used was " + page.template_name + "\n");
                 });
}

std::optional<PendingMail> WritePageCopy(const RunState& state, Effects& effects, const AssembledPage& page) {
  const std::string shown_page = ShownPath(state.station, state.message.path);
  platform::InputStream in = page.draft->ReadBack();
  if (!in.is_open())
    EndRun(Outcome::kFollowUpNotWritten, shown_page, "the page cannot be read back for its copy (COPY)");
  return Prepare(state, effects, MailFolder::kReceive, "a copy of the page (COPY)", [&](platform::OutputStream& out) {
    WriteReportHead(out, state.inputs.profile.MYCALL, "SYSTEM", "Vellumix to " + state.message.header.TO);
    out.Put('\n');
    std::string piece;
    for (int i = 0; i < kPageHeaderLines; ++i) in.ReadPiece(piece, kPieceLimit);
    CopyRest(in, out);
    if (in.Failed())
      EndRun(Outcome::kFollowUpNotWritten, shown_page, "the page cannot be read back for its copy (COPY)");
  });
}

// Nothing for a message that is no bulletin.
std::optional<PendingMail> ResendAsText(const RunState& state, Effects& effects) {
  const std::string message_file = ShownPath(state.station, state.message.path);
  platform::InputStream message = platform::InputStream::Open(state.message.path);
  if (!message.is_open())
    EndRun(Outcome::kMessageUnreadable, message_file, "cannot be read again for its plain-text copy (ASCII)");
  std::string type_line;
  message.ReadPiece(type_line, kPieceLimit);
  if (type_line.empty() || type_line.front() != 'B') {
    Explain(state.explain, message_file, 0, "ASCII=YES, but no bulletin: no plain-text copy");
    return std::nullopt;
  }
  return Prepare(state, effects, MailFolder::kSend, "the bulletin again as plain text, marked ^.txt (ASCII)",
                 [&](platform::OutputStream& out) {
                   message.Rewind();
                   std::string piece;
                   for (int line = 0; line < 3; ++line) {
                     message.ReadPiece(piece, kPieceLimit);
                     out.Write(piece);
                   }
                   message.ReadPiece(piece, kPieceLimit);
                   out.Write(ResentSubject(piece));
                   CopyRest(message, out);
                   if (message.Failed())
                     EndRun(Outcome::kMessageUnreadable, message_file,
                            "cannot be read again for its plain-text copy (ASCII)");
                 });
}

}  // namespace

std::vector<PendingMail> PrepareFollowUpMessages(const RunState& state, Effects& effects, const AssembledPage& page) {
  const ConverterSettings& s = state.inputs.settings;
  std::vector<PendingMail> follow_ups;
  auto keep = [&](std::optional<PendingMail> mail) {
    if (mail) follow_ups.push_back(std::move(*mail));
  };
  if (s.SYSTEM) keep(WriteSystemReport(state, effects, page));
  if (s.COPY) keep(WritePageCopy(state, effects, page));
  if (s.ASCII) keep(ResendAsText(state, effects));
  if (!s.SYSTEM && !s.COPY && !s.ASCII)
    Explain(state.explain, ShownPath(state.station, state.message.path), 0, "no follow-up messages");
  return follow_ups;
}

void PostFollowUpMessages(const RunState& state, Effects& effects, std::vector<PendingMail>& follow_ups) {
  // The names count on from the run's one clock reading.
  std::int32_t name_clock = NameClockAt(state.inputs.clock_reading);
  for (PendingMail& mail : follow_ups) {
    effects.PostMail(state.station, name_clock, mail);
    ExplainEffect(state.explain, ShownPath(state.station, MailFolderPath(state.station, mail.folder)), 0,
                  "receives " + mail.what);
  }
}

}  // namespace vellumix
