#include "station/mail_files.h"

#include "platform/platform.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

// Past this many names taken under our hands, something else keeps taking
// them: give up rather than count on.
constexpr int kMaxCollisions = 1000;

struct HeaderLine {
  std::string_view name;
  std::size_t width;  // characters one read takes, the line feed included
  std::string MessageHeader::*field;
};

constexpr HeaderLine kHeaderLineFields[kHeaderLines] = {
    {"TYPE", kTypeWidth, &MessageHeader::TYPE},          {"TO", kToWidth, &MessageHeader::TO},
    {"ADDRESS", kAddressWidth, &MessageHeader::ADDRESS}, {"SUBJECT", kSubjectWidth, &MessageHeader::SUBJECT},
    {"MID", kMidWidth, &MessageHeader::MID},
};

// How many characters the line has left, its line feed not counted.
std::size_t RestOfLine(platform::InputStream& in) {
  std::size_t count = 0;
  for (int c = in.Get(); c != platform::InputStream::kEnd && c != '\n'; c = in.Get()) ++count;
  return count;
}

// Moves a whole file to the next free name with `move`, never over an
// existing file.
template <typename Move>
platform::Status PostUnderFreeName(const Station& station, std::int32_t& counter, MailFolder folder, Move move) {
  for (int attempt = 0; attempt < kMaxCollisions; ++attempt) {
    const platform::MoveStatus moved = move(NextFreeName(station, counter, folder));
    switch (moved.result) {
      case platform::MoveResult::kMoved:
        return platform::Status::Ok();
      case platform::MoveResult::kTargetExists:
        continue;  // taken since we looked: the next name
      case platform::MoveResult::kFailed:
        return moved.error;
    }
  }
  return platform::RefusedByLayer(MailFolderPath(station, folder), "every free name was taken under our hands");
}

}  // namespace

void ReadHeaderLines(const Station& station, Message& message, int lines) {
  for (int i = 0; i < lines && i < kHeaderLines; ++i) {
    const HeaderLine& header_line = kHeaderLineFields[i];
    std::string piece;
    message.stream.ReadPiece(piece, header_line.width + 1);
    if (piece.size() == header_line.width && piece.back() != '\n') {
      const std::size_t length = piece.size() + RestOfLine(message.stream);
      EndRun(Outcome::kHeaderLineTooLong, ShownPath(station, message.path),
             "its " + std::string(header_line.name) + " line holds " + std::to_string(length) +
                 " characters, more than the " + std::to_string(header_line.width - 1) +
                 " its field takes: the message goes out as it came",
             i + 1);
    }
    std::string field(UpToNul(piece));
    // The last character read is the line feed, or the file's last one.
    if (!field.empty()) field.pop_back();
    message.header.*header_line.field = std::move(field);
  }
}

void ReadMessageHeader(const Station& station, Message& message) {
  // The screening leaves the message open at its start.
  if (!message.stream.is_open()) message.stream = platform::InputStream::Open(message.path);
  if (!message.stream.is_open()) MessageCannotBeOpened(station, message);
  ReadHeaderLines(station, message, kHeaderLines);
}

void MessageCannotBeOpened(const Station& station, const Message& message) {
  const platform::SystemError& error = message.stream.error();
  // Sent or deleted meanwhile, most likely.
  if (error.NotFound())
    EndRun(Outcome::kMessageUnreadable, EndCause::kMissing, ShownPath(station, message.path), ": left as it is");
  EndRun(Outcome::kMessageUnreadable, ShownPath(station, message.path),
         "cannot be opened: " + error.words + ": left as it is");
}

std::string NextFreeName(const Station& station, std::int32_t& counter, MailFolder folder) {
  for (;;) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    std::string path = MailFilePath(station, folder, counter);
    if (!platform::Exists(path)) return path;
  }
}

platform::Result<PendingMail> PrepareMailFile(const Station& station, MailFolder folder, const MailText& write) {
  PendingMail mail{folder, platform::PendingFile::CreateIn(MailWaitingFolder(station)), {}};
  if (!mail.file.is_open()) return mail.file.error();
  write(mail.file.out());
  if (platform::Status finished = mail.file.Finish(); !finished) return finished.error();
  return mail;
}

platform::Status PostMailFile(const Station& station, std::int32_t& counter, PendingMail& mail) {
  return PostUnderFreeName(station, counter, mail.folder,
                           [&](const std::string& path) { return mail.file.CommitNoReplace(path); });
}

platform::Status PostWaitingMailFile(const Station& station, std::int32_t& counter, MailFolder folder,
                         std::string_view waiting) {
  return PostUnderFreeName(station, counter, folder,
                           [&](const std::string& path) { return platform::MoveIntoPlace(waiting, path); });
}

platform::Status DropMailFile(const Station& station, std::int32_t& counter, MailFolder folder,
                              const MailWriter& write) {
  // The text may name its own number: it is written again for each name.
  return PostUnderFreeName(station, counter, folder, [&](const std::string& path) {
    platform::PendingFile file = platform::PendingFile::CreateIn(MailWaitingFolder(station));
    if (!file.is_open()) return platform::MoveStatus{platform::MoveResult::kFailed, file.error()};
    write(file.out(), counter);
    return file.CommitNoReplace(path);
  });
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
