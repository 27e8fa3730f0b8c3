#include "driver/follow_up.h"

#include "platform/platform.h"
#include "station/host_text.h"
#include "station/station_profile.h"

namespace vellumix {
namespace {

// Type, addressee, address, subject and identifier, as the page assembly writes them; the page
// copy leaves them out, so this number must change with that header.
constexpr int kPageHeaderLines = 5;

// Copies from wherever the stream stands. A failed read also just ends the loop, so the caller
// must ask Failed() afterwards.
void CopyRest(platform::InputStream& in, platform::OutputStream& out) {
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) out.Write(piece);
}

// The subject of a re-sent bulletin: its mark, or its line end, gives way to
// the mark that keeps the copy from being converted again.
std::string ResentSubject(std::string_view line) {
  line = UpToNul(line);
  // A subject "News^.htm" is cut at 4 and becomes "News ^.txt"; a plain "News" is cut at its line
  // feed, also 4, with the same result. With neither mark nor line feed, find gives npos and
  // substr keeps the whole line.
  std::size_t cut = Contains(line, "^.") ? line.find('^') : line.find('\n');
  std::string subject(line.substr(0, cut));
  subject += " ^.txt\n";
  return subject;
}

// Where follow-ups are written, and where the run records what it decides.
struct Outbox {
  const Station& station;
  Effects& effects;
  Explanations* explain;
};

// One follow-up written whole for `folder`.
std::optional<PendingMail> Prepare(const Outbox& outbox, MailFolder folder, std::string_view what,
                                   const MailText& write) {
  const Station& station = outbox.station;
  const std::string folder_path = MailFolderPath(station, folder);
  const std::string shown = ShownPath(station, folder_path);
  // A file that could never be posted must not let the page go out.
  if (!platform::IsFolder(folder_path))
    EndRun(Outcome::kFollowUpNotWritten, FolderNotThere(folder_path), shown,
           ", so " + std::string(what) + " cannot be written: the message goes out unconverted");
  if (const platform::Status may = platform::MayCreateIn(folder_path); !may)
    EndRun(Outcome::kFollowUpNotWritten, EndCause::kNoNewFile, shown,
           ": " + may.error().words + ", so " + std::string(what) +
               " cannot be posted there: the message goes out unconverted");
  platform::Result<PendingMail> mail = outbox.effects.PrepareMail(station, folder, write);
  if (!mail) {
    const std::string waiting = ShownPath(station, MailWaitingFolder(station));
    if (mail.error().NotFound())
      EndRun(Outcome::kFollowUpNotWritten, FolderNotThere(MailWaitingFolder(station)), waiting,
             ", so " + std::string(what) + " cannot be written: the message goes out unconverted");
    EndRun(Outcome::kFollowUpNotWritten, waiting,
           std::string(what) + " cannot be written whole: " + mail.error().words +
               ": the message goes out unconverted");
  }
  mail->what = std::string(what);
  return std::move(*mail);
}

// The report names the message's addressee `to` and the template; it is
// signed with the station's MYCALL.
std::optional<PendingMail> WriteSystemReport(const Outbox& outbox, std::string_view mycall, std::string_view to,
                                             std::string_view template_name) {
  return Prepare(outbox, MailFolder::kReceive, "a \"Vellumix Report\" naming the addressee and template (SYSTEM)",
                 [&](platform::OutputStream& out) {
                   WriteReportHead(out, mycall, "SYSTEM", "Vellumix Report");
                   out.Write("A message addressed to " + std::string(to) + " has been processed.\n");
                   out.Write("The template used was " + std::string(template_name) + "\n");
                 });
}

// The page as `draft` wrote it, after its header lines; `message_path` is
// where it will lie, named when it cannot be read back.
std::optional<PendingMail> WritePageCopy(const Outbox& outbox, std::string_view message_path, std::string_view mycall,
                                         std::string_view to, const PageDraft& draft) {
  const std::string shown_page = ShownPath(outbox.station, message_path);
  // Read from the draft, since the page does not lie at message_path yet; opened before Prepare,
  // so that an unreadable page ends the run before a mail is begun.
  platform::InputStream in = draft.ReadBack();
  if (!in.is_open())
    EndRun(Outcome::kFollowUpNotWritten, shown_page, "the page cannot be read back for its copy (COPY)");
  return Prepare(outbox, MailFolder::kReceive, "a copy of the page (COPY)", [&](platform::OutputStream& out) {
    WriteReportHead(out, mycall, "SYSTEM", "Vellumix to " + std::string(to));
    out.Put('\n');
    std::string piece;
    for (int i = 0; i < kPageHeaderLines; ++i) in.ReadPiece(piece, kPieceLimit);
    CopyRest(in, out);
    // The end of the page and a read error look alike to CopyRest; without this check a cut-off
    // copy would be kept as a whole one.
    if (in.Failed())
      EndRun(Outcome::kFollowUpNotWritten, shown_page, "the page cannot be read back for its copy (COPY)");
  });
}

// Nothing for a message that is no bulletin.
std::optional<PendingMail> ResendAsText(const Outbox& outbox, std::string_view message_path) {
  const std::string message_file = ShownPath(outbox.station, message_path);
  // Opened anew because writing the page closed the message's own stream.
  platform::InputStream message = platform::InputStream::Open(message_path);
  if (!message.is_open())
    EndRun(Outcome::kMessageUnreadable, message_file, "cannot be read again for its plain-text copy (ASCII)");
  std::string type_line;
  message.ReadPiece(type_line, kPieceLimit);
  if (type_line.empty() || type_line.front() != 'B') {
    Explain(outbox.explain, message_file, 0, "ASCII=YES, but no bulletin: no plain-text copy");
    return std::nullopt;
  }
  return Prepare(outbox, MailFolder::kSend, "the bulletin again as plain text, marked ^.txt (ASCII)",
                 [&](platform::OutputStream& out) {
                   // The type line was already read for the bulletin test and belongs in the copy
                   // too.
                   message.Rewind();
                   std::string piece;
                   // Type, addressee and address go out unchanged; the fourth line is the subject,
                   // the only one rewritten.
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

std::vector<PendingMail> PrepareFollowUpMessages(const Station& station, const Message& message,
                                                 const RunInputs& inputs, const AssembledPage& page, Effects& effects,
                                                 Explanations* explain) {
  const ConverterSettings& s = inputs.settings;
  const std::string& mycall = inputs.profile.MYCALL;
  const Outbox outbox{station, effects, explain};
  std::vector<PendingMail> follow_ups;
  auto keep = [&](std::optional<PendingMail> mail) {
    if (mail) follow_ups.push_back(std::move(*mail));
  };
  // The report and the copy are signed with the call sign.
  if (s.SYSTEM || s.COPY) ExplainProfileValue(explain, station, inputs.profile, "$MYCALL");
  if (s.SYSTEM) keep(WriteSystemReport(outbox, mycall, message.header.TO, page.template_name));
  if (s.COPY) keep(WritePageCopy(outbox, message.path, mycall, message.header.TO, *page.draft));
  if (s.ASCII) keep(ResendAsText(outbox, message.path));
  if (!s.SYSTEM && !s.COPY && !s.ASCII)
    Explain(explain, ShownPath(station, message.path), 0, "no follow-up messages");
  return follow_ups;
}

bool PostFollowUpMessages(const Station& station, std::int64_t clock_reading, Effects& effects,
                          std::vector<PendingMail>& follow_ups, Explanations* explain,
                          std::vector<std::string>& afterwards) {
  // The names count on from the run's one clock reading.
  std::int32_t name_clock = NameClockAt(clock_reading);
  bool all_posted = true;
  for (PendingMail& mail : follow_ups) {
    const std::string folder = ShownPath(station, MailFolderPath(station, mail.folder));
    if (const platform::Status posted = effects.PostMail(station, name_clock, mail); !posted) {
      all_posted = false;
      afterwards.push_back(LocatedText(folder, 0,
                                       "cannot be written: " + posted.error().words + ": " + mail.what + " waits in " +
                                           ShownPath(station, MailWaitingFolder(station)) +
                                           " for the next run to post"));
      continue;
    }
    ExplainChange(explain, folder, 0, "receives " + mail.what);
  }
  return all_posted;
}

}  // namespace vellumix
