#include "run/mail_files.h"

#include "platform/platform.h"
#include "run/host_text.h"

namespace vellumix {
namespace {

// Past this many names taken under our hands, something else keeps taking
// them: give up rather than count on.
constexpr int kMaxCollisions = 1000;

}  // namespace

std::string ReadHeaderField(platform::InputStream& stream, std::size_t characters) {
  std::string piece;
  stream.ReadPiece(piece, characters + 1);
  std::string field(UpToNul(piece));
  if (!field.empty()) field.pop_back();
  return field;
}

void ReadAddressingLines(platform::InputStream& stream, MessageHeader& header) {
  header.TYPE = ReadHeaderField(stream, kTypeWidth);
  header.TO = ReadHeaderField(stream, kToWidth);
  header.ADDRESS = ReadHeaderField(stream, kAddressWidth);
}

void ReadMessageHeader(const Station& station, Message& message) {
  message.MessageStream = platform::InputStream::Open(message.MessagePath);
  if (!message.MessageStream.is_open())
    EndRun(Outcome::kMessageUnreadable, ShownPath(station, message.MessagePath), "cannot be opened: left as it is");
  MessageHeader& h = message.Header;
  ReadAddressingLines(message.MessageStream, h);
  h.SUBJECT = ReadHeaderField(message.MessageStream, kSubjectWidth);
  h.MID = ReadHeaderField(message.MessageStream, kMidWidth);
}

std::string NextFreeName(const Station& station, std::int32_t& counter, MailFolder folder) {
  for (;;) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    std::string path = MailFilePath(station, folder, counter);
    if (!platform::Exists(path)) return path;
  }
}

std::optional<PendingMail> PrepareMailFile(const Station& station, MailFolder folder, const MailText& write) {
  PendingMail mail{folder, platform::PendingFile::CreateIn(MailWaitingFolder(station))};
  if (!mail.file.is_open()) return std::nullopt;
  write(mail.file.out());
  if (!mail.file.Finish()) return std::nullopt;
  return mail;
}

bool PostMailFile(const Station& station, std::int32_t& counter, PendingMail& mail) {
  for (int attempt = 0; attempt < kMaxCollisions; ++attempt) {
    switch (mail.file.CommitNoReplace(NextFreeName(station, counter, mail.folder))) {
      case platform::MoveResult::kMoved:
        return true;
      case platform::MoveResult::kTargetExists:
        continue;  // taken since we looked: the next name
      case platform::MoveResult::kFailed:
        return false;
    }
  }
  return false;
}

bool DropMailFile(const Station& station, std::int32_t& counter, MailFolder folder, const MailWriter& write) {
  for (int attempt = 0; attempt < kMaxCollisions; ++attempt) {
    std::string path = NextFreeName(station, counter, folder);
    platform::PendingFile file = platform::PendingFile::CreateIn(MailWaitingFolder(station));
    if (!file.is_open()) return false;
    write(file.out(), counter);
    switch (file.CommitNoReplace(path)) {
      case platform::MoveResult::kMoved:
        return true;
      case platform::MoveResult::kTargetExists:
        continue;  // taken since we looked: written again for the next name
      case platform::MoveResult::kFailed:
        return false;
    }
  }
  return false;
}

void WriteReportHead(platform::OutputStream& out, std::string_view mycall, std::string_view writer,
                     std::string_view title) {
  out.Write("S\n");
  out.Write(mycall);
  out.Write("\n");
  out.Write(writer);
  out.Write("\n\n");
  out.Write(title);
  out.Write("\n");
}

}  // namespace vellumix
