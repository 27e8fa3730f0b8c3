/*
 * Reads the header of the message being processed and writes new mail files for the host.
 * DropMailFile takes a name from NextFreeName, has the caller's writer fill a temporary file, and
 * moves that file to the name only once it is closed whole. The counter belongs to the caller and
 * moves on with each name tried.
 */
#include "driver/mail_files.h"

#include <cinttypes>
#include <cstdio>

#include "platform/platform.h"

namespace vellumix {
namespace {

// Reads past this many collisions mean something else keeps taking names.
constexpr int kMaxCollisions = 1000;

std::string Hex(std::int32_t number, bool upper) {
  char text[16];
  // The host's counter is a 32-bit long: a negative one prints as its bits.
  std::snprintf(text, sizeof text, upper ? "%" PRIX32 : "%" PRIx32, static_cast<std::uint32_t>(number));
  return text;
}

std::string_view FolderText(MailFolder folder) {
  return folder == MailFolder::kReceive ? "mail\\receive\\" : "mail\\send\\";
}

std::string_view Extension(MailFolder folder) {
  return folder == MailFolder::kReceive ? ".txt" : ".srv";
}

}  // namespace

std::string ReadHeaderField(platform::InputStream& stream, std::size_t characters) {
  std::string piece;
  // With a limit of 8, "SP" and its line feed give "SP"; "ABCDEFGHIJ" gives "ABCDEFG", and "IJ"
  // stays in the stream for the next field.
  stream.ReadPiece(piece, characters + 1);
  std::string field(UpToNul(piece));
  // Empty when nothing was read or the line began with a NUL; pop_back on an empty string is
  // undefined.
  if (!field.empty()) field.pop_back();
  return field;
}

void ReadMessageHeader(RunState& state) {
  state.MessageStream = platform::InputStream::Open(state.MessagePath);
  if (!state.MessageStream.is_open()) EndRun();
  MessageHeader& h = state.Header;
  h.TYPE = ReadHeaderField(state.MessageStream, 8);
  h.TO = ReadHeaderField(state.MessageStream, 8);
  h.ADDRESS = ReadHeaderField(state.MessageStream, 38);
  h.SUBJECT = ReadHeaderField(state.MessageStream, 78);
  h.MID = ReadHeaderField(state.MessageStream, 14);
}

std::string NextFreeName(const RunState& state, std::int32_t& counter, MailFolder folder) {
  for (;;) {
    // Counted up before the first look, so a counter of 1a tries 1b first. The sum is unsigned
    // because signed overflow is undefined.
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    std::string path = HomePath(state, FolderText(folder));
    path += Hex(counter, false);
    path += Extension(folder);
    if (!platform::Exists(path)) return path;
  }
}

bool DropMailFile(const RunState& state, std::int32_t& counter, MailFolder folder,
                  const MailWriter& write) {
  char temp_name[40];
  std::snprintf(temp_name, sizeof temp_name, "~vx%" PRIx32 ".tmp", platform::ProcessId());
  // The temporary file lies in the target's own folder, so the move only renames it; the process
  // number in its name keeps two running processes apart.
  std::string temp = HomePath(state, FolderText(folder)) + temp_name;
  for (int attempt = 0; attempt < kMaxCollisions; ++attempt) {
    // Chosen before the text is written, because the writer is given the number that names the
    // file.
    std::string path = NextFreeName(state, counter, folder);
    {
      platform::OutputStream out = platform::OutputStream::Create(temp);
      if (!out.is_open()) return false;
      try {
        write(out, counter);
      } catch (...) {
        out.Close();
        platform::DeleteFile(temp);
        throw;
      }
      // Buffered text may fail only when it is flushed, so the file counts as written only after
      // Close succeeds.
      if (!out.Close()) {
        platform::DeleteFile(temp);
        return false;
      }
    }
    switch (platform::MoveNoReplace(temp, path)) {
      case platform::MoveResult::kMoved:
        return true;
      case platform::MoveResult::kTargetExists:
        continue;  // taken since we looked: write it again under the next name
      case platform::MoveResult::kFailed:
        platform::DeleteFile(temp);
        return false;
    }
  }
  platform::DeleteFile(temp);
  return false;
}

void WriteReportHead(platform::OutputStream& out, std::string_view mycall,
                     std::string_view writer, std::string_view title) {
  out.Write("S\n");
  out.Write(mycall);
  out.Write("\n");
  out.Write(writer);
  // Ends the writer's line and leaves the fourth line empty.
  out.Write("\n\n");
  out.Write(title);
  out.Write("\n");
}

}  // namespace vellumix
