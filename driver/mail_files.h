// The host's mail files: the message being processed, reports dropped into
// mail\receive and messages queued in mail\send, and their free names.
#ifndef VELLUMIX_DRIVER_MAIL_FILES_H_
#define VELLUMIX_DRIVER_MAIL_FILES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "driver/run_state.h"

namespace vellumix {

// Opens MessagePath into MessageStream and reads the five header lines into
// the header, leaving the stream at the first character of the body.
// The run ends when the message cannot be opened.
void ReadMessageHeader(RunState& state);

// Reads one header line as the host's reader does: at most `characters`
// characters, the line feed included; the last character read is dropped
// (the line feed, when the line fits).
std::string ReadHeaderField(platform::InputStream& stream, std::size_t characters);

enum class MailFolder { kReceive, kSend };

// Counts `counter` up until HomeDir + "mail\receive\%lx.txt" (or
// "mail\send\%lx.srv") names no existing file, and returns that path.
std::string NextFreeName(const RunState& state, std::int32_t& counter, MailFolder folder);

// Writes a mail file under a temporary name in its folder and moves it to the
// next free name once complete, never over an existing file, so the host
// never sees half a message. `write` gets the counter value that names the
// file. False, with nothing left behind, when the file could not be written.
using MailWriter = std::function<void(platform::OutputStream& out, std::int32_t number)>;
bool DropMailFile(const RunState& state, std::int32_t& counter, MailFolder folder,
                  const MailWriter& write);

// The five lines that open every report to the operator.
void WriteReportHead(platform::OutputStream& out, std::string_view mycall,
                     std::string_view writer, std::string_view title);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_MAIL_FILES_H_
