// The information file that announces a published file, its 7plus encoding
// by the encoder library, and the message that carries it to the addressee.
#ifndef VELLUMIX_SEVENPLUS_INFO_MESSAGE_H_
#define VELLUMIX_SEVENPLUS_INFO_MESSAGE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"
#include "platform/system_error.h"
#include "station/records.h"

namespace vellumix {

// The encoder library, by the host's name for it.
constexpr const char* kEncoderLibrary = "QUAIL7PL.DLL";

// What a queued announcement is called where the run tells of it.
constexpr std::string_view kInfoQueued = "\"Zap Information file.\" queued in mail\\send";

// The info file's name: the name's part before its first "." after the first
// character, rotated left by one place, and ".INF" (FILE.ZIP gives ILEF.INF).
// A name with no such "." is rotated whole (README gives EADMER.INF).
std::string InfoFileName(std::string_view name);

// Has the encoder library encode `info_name` in the current folder. Where
// the library does not load, or lacks its entry point, nothing is encoded,
// and the refusal names the library's file with the system's words.
platform::Status RunSevenPlusEncoder(const std::string& info_name);

// In the current folder: writes the file `name` (text mode), has the encoder
// library encode it and reads the encoding back in pieces. Both work files
// are removed before it returns; no pieces when the file could not be
// written or no whole encoding came.
using WorkFileText = std::function<void(platform::OutputStream& out)>;
InfoEncoding EncodeWorkFile(const std::string& name, const WorkFileText& write);

// The files the encoding of the work file `name` writes in the work folder:
// the work file itself and the encoder's output.
std::vector<std::string> WorkFileNames(const std::string& name);

// What an encoder library that refused is told as, after "the encoder
// library" (its file named apart): the system's words and where it must
// lie. The review of the station tells it so too.
std::string EncoderNotLoading(const platform::SystemError& refusal);
// The same as a run's reason: and what that leaves undone.
std::string EncoderRefusal(const platform::SystemError& refusal);

// The twelve lines of the info file.
void WriteInfoFile(platform::OutputStream& out, const PublishedFile& file, std::string_view mycall);

// The queued message: the addressing lines, subject and MID, the encoded
// pieces as they were read, and the closing line.
void WriteInfoMessage(platform::OutputStream& out, const MessageHeader& header, std::int32_t number,
                      const std::vector<std::string>& encoded);

}  // namespace vellumix

#endif  // VELLUMIX_SEVENPLUS_INFO_MESSAGE_H_
