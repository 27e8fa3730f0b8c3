// The host's mail files: the message being processed, reports dropped into
// mail\receive and messages queued in mail\send, and their free names.
#ifndef VELLUMIX_STATION_MAIL_FILES_H_
#define VELLUMIX_STATION_MAIL_FILES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pending_file.h"
#include "platform/stream.h"
#include "station/records.h"

namespace vellumix {

// The most one read of each header line takes, its line feed included.
constexpr std::size_t kTypeWidth = 8;
constexpr std::size_t kToWidth = 8;
constexpr std::size_t kAddressWidth = 38;
constexpr std::size_t kSubjectWidth = 78;
constexpr std::size_t kMidWidth = 14;

// Opens the message into its stream (unless the stream is open already, at
// the message's start) and reads the five header lines,
// leaving the stream at the first character of the body. The run ends when
// the message cannot be opened, or at a header line too long for its field.
void ReadMessageHeader(const Station& station, Message& message);

// Ends the run for a message whose stream could not be opened, in the
// run's own words where the system found no such file.
[[noreturn]] void MessageCannotBeOpened(const Station& station, const Message& message);

// The lines that address a message (TYPE, TO and ADDRESS), read again from
// the message's start.
constexpr int kAddressingLines = 3;
constexpr int kHeaderLines = 5;

// Reads the first `lines` header lines from where the message's stream
// stands, each as the host's reader does: at most the field's width, the
// line feed included, the line feed dropped. A line longer than its field
// ends the run: the host's reader would take its rest for the next field,
// and a page or an announcement would go out under the wrong lines. A file
// that ends within the header leaves the fields after it empty.
void ReadHeaderLines(const Station& station, Message& message, int lines);

// Counts `counter` up until mail\receive\%lx.txt (or mail\send\%lx.srv)
// names no existing file, and returns that path.
std::string NextFreeName(const Station& station, std::int32_t& counter, MailFolder folder);

// A mail file written whole under a temporary name in mail\, so that the
// folders the host reads never hold a half message; it waits there until
// it is posted.
struct PendingMail {
  MailFolder folder = MailFolder::kReceive;
  platform::PendingFile file;
  std::string what;  // what it is, in the operator's words, once posted
};

// Writes a mail file for `folder`; none, with nothing left behind and the
// system's words, when the file could not be written whole.
using MailText = std::function<void(platform::OutputStream& out)>;
platform::Result<PendingMail> PrepareMailFile(const Station& station, MailFolder folder, const MailText& write);

// Moves a prepared file to the next free name in its folder, never over an
// existing file. The system's words when it could not be moved.
platform::Status PostMailFile(const Station& station, std::int32_t& counter, PendingMail& mail);

// Posts a whole mail file that a run cut off left waiting at `waiting`, as
// PostMailFile does.
platform::Status PostWaitingMailFile(const Station& station, std::int32_t& counter, MailFolder folder,
                         std::string_view waiting);

// Writes a mail file and posts it at once. `write` gets the counter value
// that names the file, and is called again for the next name when another
// file takes the name first. The system's words, with nothing left behind,
// when the file could not be written.
using MailWriter = std::function<void(platform::OutputStream& out, std::int32_t number)>;
platform::Status DropMailFile(const Station& station, std::int32_t& counter, MailFolder folder, const MailWriter& write);

// The five lines that open every report to the operator.
void WriteReportHead(platform::OutputStream& out, std::string_view mycall, std::string_view writer,
                     std::string_view title);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_MAIL_FILES_H_
