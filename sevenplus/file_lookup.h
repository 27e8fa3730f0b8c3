// Finding the file whose first 7plus part is being sent: the library folders,
// then the public folder tree named by packet.ini, and the file's line in its
// folder's FILENAME.LST.
#ifndef VELLUMIX_SEVENPLUS_FILE_LOOKUP_H_
#define VELLUMIX_SEVENPLUS_FILE_LOOKUP_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "run/run_state.h"
#include "platform/platform.h"

namespace vellumix {

// A search path longer than this ends the run: the host's walk buffer holds
// no more.
constexpr std::size_t kSearchPathLimit = 280;

// The state of one search for the announced file.
struct FileSearch {
  std::string PublicDir;   // PUB_DIR plus one backslash; empty without PUB_DIR
  std::string SearchPath;  // the folder being searched, ending with a backslash
  std::string FoundPath;
  bool Found = false;
  // Real folders already entered, so that links looping back are not
  // followed round again.
  std::set<platform::FolderId> Entered;
};

// The value of the first PUB_DIR line of a piece of packet.ini, if it is one.
std::optional<std::string> PublicDirLine(std::string_view piece);

// Reads PublicDir from HomeDir's packet.ini. The run ends when the file
// cannot be opened; without a PUB_DIR line PublicDir stays empty.
void ReadPublicDir(const RunState& state, FileSearch& search);

// A name that could reach outside the folder it is looked for in ("..",
// separators, a drive) is never looked for.
bool IsPlainFileName(std::string_view name);

// Looks for the published file's name in HTMLIB, HTMLMID, then the public
// tree; on the first hit sets the found path and the file's time.
void FindPublishedFile(RunState& state, FileSearch& search);

// Searches the folder in SearchPath, then its subfolders depth-first, in
// listing order; folders whose names begin with "." are not entered. The run
// ends when SearchPath grows past kSearchPathLimit.
void WalkPublicTree(RunState& state, FileSearch& search);

// The time value of a packed DOS date and time: 2 x seconds field, minutes,
// hours, the month as stored and the years since 1980 (a year of 365.2 days)
// counted from 1970, the day left out, wrapping at 32 bits as the host does.
std::int32_t FileTimeValue(std::uint32_t packed);

// Sets the published file's time from the file at FoundPath; the run ends
// when the file cannot be opened.
void ReadFileTime(RunState& state, const FileSearch& search);

// The description from one piece of FILENAME.LST when it lists `name`.
std::optional<std::string> ListedDescription(std::string_view piece, std::string_view name);

// Reads the found file's line in its folder's FILENAME.LST into the
// published file's description and folder. False when the list has no line
// for it; the run ends when the list cannot be opened.
bool ReadFileDescription(RunState& state, const FileSearch& search);

}  // namespace vellumix

#endif  // VELLUMIX_SEVENPLUS_FILE_LOOKUP_H_
