// The library logs htmlib.log and htmwave.log in the home folder: one line
// per library file that pages have used, with the date of its last use and
// how often it was used.
#ifndef VELLUMIX_LIBRARY_LIBRARY_LOG_H_
#define VELLUMIX_LIBRARY_LIBRARY_LOG_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/library_folders.h"
#include "station/host_text.h"
#include "station/effects.h"
#include "station/outcome.h"
#include "station/station_layout.h"

namespace vellumix {

// What the library upkeep needs of a run: the station, the call sign that
// signs its reports, what carries out its moves and log writes, and where it
// records what it decides.
// The lines of a text that hold a link into a library, with their numbers:
// where a link came from can be told from them once the text itself is
// gone (a message its page has replaced); FindLinkedLines reads them.
struct LinkedLines {
  std::string file;  // as the operator names it
  std::vector<std::pair<int, std::string>> lines;
};

struct LibraryRun {
  const Station& station;
  std::string_view mycall;
  Effects& effects;
  Explanations* explain = nullptr;
  // Where a log left as it stands, its uses uncounted, is told for the
  // run's end ("htmlib.log: cannot be written: ..."); nowhere when null.
  std::vector<std::string>* afterwards = nullptr;
  // The lines of the message the page is made of that link into a library,
  // where a link in its own text is told (read while it was there).
  LinkedLines message_links = {};
};

// One use of a library file by a page, as the page names it.
struct LibraryReference {
  std::string name;
  LibraryKind kind;
};

// Counts one use of `name` in the log of `kind`: its entry gets today's date
// and a count one higher (it stops at 999999); entries of files that have left
// the library are dropped; a file not yet in the library but waiting in
// 7decode or htmstore is moved in and gets a new entry. A log that did not
// exist is created only when the file is found. The log is replaced in one
// step and only by a completely written one.
void UpdateLibraryLog(const LibraryRun& run, std::string_view name, LibraryKind kind);

// The uses of a page, in order, with the same outcome as one UpdateLibraryLog
// for each, files moved in the same order; but each log is read and written
// once, so a long log and a page of many references stay quick.
void UpdateLibraryLogs(const LibraryRun& run, const std::vector<LibraryReference>& references);

// A name from a page that stays inside its folders: not empty, not absolute,
// no drive, no ".." component ("/" and "\" both separate), no device name
// (CON, COM1.GIF), nothing that cannot be part of a file name or a log line
// (a line feed or a NUL byte).
bool NameStaysInLibrary(std::string_view name);

// What the operator does about a log of `kind` that cannot be read or
// replaced, as the station stands: a folder in its place goes; a file is
// freed of its read-only mark or of the program that holds it.
std::string LibraryLogStep(const Station& station, LibraryKind kind);

// A log line read back: the name and, where its fifth word is a number, the
// count. The name is the first word, or, on a line of more than five words
// whose last four are a date and a count as the log writes them ("field
// day.svg  16 Dec 26  3"), all that stands before those. No entry for a
// line without words.
struct LibraryLogEntry {
  std::string name;
  std::optional<std::int32_t> count;
};
std::optional<LibraryLogEntry> ReadLibraryLogEntry(std::string_view line);

// The line the log stores for a use on `date`, line feed included.
std::string FormatLibraryLogEntry(std::string_view name, const CalendarTime& date, std::int32_t count);

}  // namespace vellumix

#endif  // VELLUMIX_LIBRARY_LIBRARY_LOG_H_
