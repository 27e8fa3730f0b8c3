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

#include "run/run_state.h"
#include "platform/stream.h"

namespace vellumix {

// The encoder library, by the host's name for it.
constexpr const char* kEncoderLibrary = "QUAIL7PL.DLL";

// What a queued announcement is called where the run tells of it.
constexpr std::string_view kInfoQueued = "\"Zap Information file.\" queued in mail\\send";

// The info file's name: the name's part before its first "." after the first
// character, rotated left by one place, and ".INF" (FILE.ZIP gives ILEF.INF).
// A name with no such "." is rotated whole (README gives EADMER.INF).
std::string InfoFileName(std::string_view name);

// Has the encoder library encode `info_name` in the current folder. Does
// nothing when the library cannot be loaded or lacks its entry point.
void RunSevenPlusEncoder(const std::string& info_name);

// In the current folder: writes the file `name` (text mode), has the encoder
// library encode it and reads the encoding back in pieces. Both work files
// are removed before it returns; nullopt when the file could not be written
// or no whole encoding came.
using WorkFileText = std::function<void(platform::OutputStream& out)>;
std::optional<std::vector<std::string>> EncodeWorkFile(const std::string& name, const WorkFileText& write);

// Writes the info file in the station's TEMP folder, has it encoded and
// queues the encoding in mail\send to the message's addressee. Always ends
// the run; the work files are gone by then. A forecast only tells.
[[noreturn]] void SendInfoMessage(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_SEVENPLUS_INFO_MESSAGE_H_
