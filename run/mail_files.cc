#include "run/mail_files.h"

#include <cinttypes>
#include <cstdio>

#include "platform/platform.h"

namespace vellumix {
namespace {

// Past this many names taken under our hands, something else keeps taking
// them: give up rather than count on.
constexpr int kMaxCollisions = 1000;

std::string_view FolderText(MailFolder folder) {
  return folder == MailFolder::kReceive ? "mail\\receive\\" : "mail\\send\\";
}

std::string_view Extension(MailFolder folder) { return folder == MailFolder::kReceive ? ".txt" : ".srv"; }

// Mail files wait beside their folders, so one move puts them in.
std::string WaitingFolder(const RunState& state) { return WaitingMailFolder(state.HomeDir); }

// Moves a whole file to the next free name with `move`, never over an
// existing file.
template <typename Move>
bool PostUnderFreeName(std::string_view home, std::int32_t& counter, MailFolder folder, Move move) {
  for (int attempt = 0; attempt < kMaxCollisions; ++attempt) {
    switch (move(NextFreeName(home, counter, folder))) {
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

}  // namespace

std::string WaitingMailFolder(std::string_view home) {
  std::string folder(home);
  folder += "mail\\";
  return folder;
}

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

void ReadMessageHeader(RunState& state) {
  state.MessageStream = platform::InputStream::Open(state.MessagePath);
  if (!state.MessageStream.is_open()) EndRun();
  MessageHeader& h = state.Header;
  ReadAddressingLines(state.MessageStream, h);
  h.SUBJECT = ReadHeaderField(state.MessageStream, kSubjectWidth);
  h.MID = ReadHeaderField(state.MessageStream, kMidWidth);
}

std::string NextFreeName(const RunState& state, std::int32_t& counter, MailFolder folder) {
  return NextFreeName(state.HomeDir, counter, folder);
}

std::string NextFreeName(std::string_view home, std::int32_t& counter, MailFolder folder) {
  for (;;) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    char number[16];
    // The host's counter is a 32-bit long: a negative one prints as its bits.
    std::snprintf(number, sizeof number, "%" PRIx32, static_cast<std::uint32_t>(counter));
    std::string path(home);
    path += FolderText(folder);
    path += number;
    path += Extension(folder);
    if (!platform::Exists(path)) return path;
  }
}

std::optional<PendingMail> PrepareMailFile(const RunState& state, MailFolder folder, const MailText& write) {
  // A file that could never be posted must not let the page go out.
  if (!platform::IsFolder(HomePath(state, FolderText(folder)))) return std::nullopt;
  PendingMail mail{folder, platform::PendingFile::CreateIn(WaitingFolder(state))};
  if (!mail.file.is_open()) return std::nullopt;
  write(mail.file.out());
  if (!mail.file.Finish()) return std::nullopt;
  return mail;
}

bool PostMailFile(const RunState& state, std::int32_t& counter, PendingMail& mail) {
  return PostUnderFreeName(state.HomeDir, counter, mail.folder,
                           [&](const std::string& path) { return mail.file.CommitNoReplace(path); });
}

bool PostWaitingMailFile(std::string_view home, std::int32_t& counter, MailFolder folder, std::string_view waiting) {
  return PostUnderFreeName(home, counter, folder, [&](const std::string& path) {
    platform::MoveResult result = platform::MoveNoReplace(waiting, path);
    if (result == platform::MoveResult::kMoved) platform::SyncFolder(platform::PathFolder(path));
    return result;
  });
}

bool DropMailFile(const RunState& state, std::int32_t& counter, MailFolder folder, const MailWriter& write) {
  for (int attempt = 0; attempt < kMaxCollisions; ++attempt) {
    std::string path = NextFreeName(state, counter, folder);
    platform::PendingFile file = platform::PendingFile::CreateIn(WaitingFolder(state));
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
