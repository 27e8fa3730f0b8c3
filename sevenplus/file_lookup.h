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

#include "platform/platform.h"
#include "station/records.h"
#include "station/utf16_text.h"

namespace vellumix {

// A search path longer than this ends the run: the host's walk buffer holds
// no more.
constexpr std::size_t kSearchPathLimit = 280;

// The state of one search for the announced file.
struct FileSearch {
  std::string public_dir;   // PUB_DIR plus one backslash; empty without PUB_DIR
  std::string search_path;  // the folder being searched, ending with a backslash
  std::string found_path;
  bool found = false;
  // Real folders already entered, so that links looping back are not
  // followed round again.
  std::set<platform::FolderId> entered;
};

// A name that could reach outside the folder it is looked for in ("..",
// separators, a drive) is never looked for.
bool IsPlainFileName(std::string_view name);

// Looks for `name` in HTMLIB, HTMLMID, then the public tree; sets the found
// path on the first hit.
void FindPublishedFile(const Station& station, FileSearch& search, std::string_view name);

// Searches the folder in search_path, then its subfolders depth-first, in
// listing order; folders whose names begin with "." are not entered. The run
// ends when search_path grows past kSearchPathLimit.
void WalkPublicTree(FileSearch& search, std::string_view name);

// The time value of a packed DOS date and time: 2 x seconds field, minutes,
// hours, the month as stored and the years since 1980 (a year of 365.2 days)
// counted from 1970, the day left out, wrapping at 32 bits as the host does.
std::int32_t FileTimeValue(std::uint32_t packed);

// The time value of the file at `path`; nullopt when it cannot be opened.
std::optional<std::int32_t> ReadFileTime(const std::string& path);

// The description from one piece of FILENAME.LST when it lists `name`.
std::optional<std::string> ListedDescription(std::string_view piece, std::string_view name);

// The found file's line in its folder's FILENAME.LST, read into the
// description and folder of `file`.
enum class ListedResult { kListed, kNotListed, kListUnreadable };
struct FileListing {
  ListedResult result = ListedResult::kNotListed;
  std::string list_path;
  // A list saved as "Unicode" with a character Windows-1252 lacks: not read
  // (kListUnreadable).
  std::optional<Utf16Misfit> misfit;
};
FileListing ReadFileDescription(const FileSearch& search, PublishedFile& file);

}  // namespace vellumix

#endif  // VELLUMIX_SEVENPLUS_FILE_LOOKUP_H_
