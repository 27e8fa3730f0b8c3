#include "sevenplus/info_message.h"

#include <cstdio>

#include "platform/platform.h"
#include "station/host_text.h"
#include "quail7pl/quail7pl.h"

namespace vellumix {
namespace {

constexpr const char* kEncoderEntry = "Do7plus";
using Do7plusFunction = int (*)(const char*);

// The host's own texts.
constexpr std::string_view kHostShortName = "CORVIN\n";
constexpr std::string_view kInfoSectionStart = "GO INFO\n";
constexpr std::string_view kBuiltBy = "This file was built by Zap for Corvina.\n";
constexpr std::string_view kSeparator = "-----\n";
constexpr std::string_view kFileSectionStart = "GO FILE\n";
constexpr std::string_view kInfoSubject = "Zap Information file.\n";
constexpr const char* kInfoMidFormat = "INFO%lX\n";
constexpr std::string_view kClosingLine = "\nauto Zap for Corvina.\n";

void WriteLine(platform::OutputStream& out, std::string_view text) {
  out.Write(text);
  out.Write("\n");
}

// Reads the encoder's output whole; false when it is missing or unreadable.
bool ReadEncodedFile(const std::string& name, std::vector<std::string>& pieces) {
  platform::InputStream in = platform::InputStream::Open(name);
  if (!in.is_open()) return false;
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) pieces.push_back(piece);
  return !in.Failed();
}

}  // namespace

// The twelve lines of the info file.
void WriteInfoFile(platform::OutputStream& out, const PublishedFile& file, std::string_view mycall) {
  WriteLine(out, file.name);
  WriteLine(out, file.description);
  WriteLine(out, file.folder);
  out.Write(kHostShortName);
  out.Write(kInfoSectionStart);
  out.Write(kBuiltBy);
  out.Write(kSeparator);
  out.Write(kFileSectionStart);
  out.Write("N ");
  WriteLine(out, mycall);
  char time_line[32];
  std::snprintf(time_line, sizeof time_line, "T %ld\n", static_cast<long>(file.time));
  out.Write(time_line);
  out.Write(kSeparator);
  out.Write("\n");
}

// The queued message: the addressing lines, subject and MID, the encoded
// pieces as they were read, and the closing line.
void WriteInfoMessage(platform::OutputStream& out, const MessageHeader& header, std::int32_t number,
                      const std::vector<std::string>& encoded) {
  WriteLine(out, header.TYPE);
  WriteLine(out, header.TO);
  WriteLine(out, header.ADDRESS);
  out.Write(kInfoSubject);
  char mid_line[32];
  // The host's counter is a 32-bit long: a negative one prints as its bits.
  std::snprintf(mid_line, sizeof mid_line, kInfoMidFormat,
                static_cast<unsigned long>(static_cast<std::uint32_t>(number)));
  out.Write(mid_line);
  out.Write("\n");
  for (const std::string& piece : encoded) out.Write(piece);
  out.Write(kClosingLine);
}

InfoEncoding EncodeWorkFile(const std::string& name, const WorkFileText& write) {
  InfoEncoding encoding;
  {
    platform::OutputStream info = platform::OutputStream::Create(name);
    if (!info.is_open()) {
      // An opening can fail after it made the file (its size asked, its
      // emptying refused): no work file stays behind.
      platform::DeleteFile(name);
      return encoding;
    }
    write(info);
    if (!info.Close()) {
      // A cut-off info file must not go out as the announcement.
      platform::DeleteFile(name);
      return encoding;
    }
  }
  const std::string encoded_name = quail7pl::EncodedFileName(name);
  // An encoding left by an earlier run must not pass for this one's.
  platform::DeleteFile(encoded_name);
  encoding.encoder = RunSevenPlusEncoder(name);
  platform::DeleteFile(name);
  std::vector<std::string> pieces;
  bool complete = ReadEncodedFile(encoded_name, pieces);
  platform::DeleteFile(encoded_name);
  if (complete) encoding.pieces = std::move(pieces);
  return encoding;
}

std::vector<std::string> WorkFileNames(const std::string& name) { return {name, quail7pl::EncodedFileName(name)}; }

std::string EncoderNotLoading(const platform::SystemError& refusal) {
  const std::string beside = platform::LibraryPathBesideProgram(kEncoderLibrary);
  // One that lies where it must is itself at fault: a damaged copy, or one
  // built for another system.
  if (!beside.empty() && platform::Exists(beside))
    return " does not load: " + refusal.words + ": " + beside + " is there, but is not the library of this package";
  return " does not load: " + refusal.words + ": it must lie beside the program" +
         (beside.empty() ? std::string() : ", as " + beside);
}

std::string EncoderRefusal(const platform::SystemError& refusal) {
  return EncoderNotLoading(refusal) + ": nothing is queued";
}

std::string InfoFileName(std::string_view name) {
  std::size_t dot = name.size() > 1 ? name.find('.', 1) : std::string_view::npos;
  std::string front(name.substr(0, dot));
  if (!front.empty()) {
    char first = front.front();
    front.erase(0, 1);
    front.push_back(first);
  }
  return front + ".INF";
}

platform::Status RunSevenPlusEncoder(const std::string& info_name) {
  platform::Result<platform::SharedLibrary> library = platform::SharedLibrary::Load(kEncoderLibrary);
  if (!library) return library.error();
  platform::Result<void*> entry = library->Symbol(kEncoderEntry);
  if (!entry) {
    platform::SystemError refusal = entry.error();
    refusal.words = "it has no " + std::string(kEncoderEntry) + ": " + refusal.words;
    return refusal;
  }
  auto encode = reinterpret_cast<Do7plusFunction>(*entry);
  // Success shows in the encoded file, which the caller looks for.
  encode(info_name.c_str());
  return platform::Status::Ok();
}

}  // namespace vellumix
