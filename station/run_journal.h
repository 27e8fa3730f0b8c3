// The run journal SERVERS\SEND\VELLUMIX.LOG: one line for every real run,
// telling when it ran, which message it had and why it ended, so that an
// operator can learn afterwards why a message went out as it came.
//
// The journal is kept small and harmless: each run adds its line in one
// write, whole or not at all, and goes on as if there were no journal when
// it cannot; it is not flushed for its own sake; it is trimmed only by a run
// that holds the station, through a file put in place whole. LOG=NO in
// [SETUP] turns it off.
#ifndef VELLUMIX_STATION_RUN_JOURNAL_H_
#define VELLUMIX_STATION_RUN_JOURNAL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station/outcome.h"
#include "station/station_layout.h"

namespace vellumix {

// Past this size a run that holds the station trims the journal to the
// newest whole lines that fit in kJournalKept bytes.
constexpr std::uint64_t kJournalLimit = 64 * 1024;
constexpr std::size_t kJournalKept = 32 * 1024;

// One line as written, CR LF at its end:
//   2026-12-17 08:29:42  X12.MSG  no template: template\news.htm: ...
// the clock reading as the page's date stamp takes it, the message file's
// name, the outcome's name, and the reason as vellumix-check words it
// (LocatedText), then what went wrong after the outcome stood, each part
// after "; but ":
//   ... converted: mail\A.MSG: converted: the page replaced the message;
//   but htmlib.log: cannot be written: ...
// Bytes Windows-1252 has no character for, and control characters, are
// written as "?".
std::string JournalLine(std::int64_t clock_reading, std::string_view message_path, const RunEnd& end);

// A line read back; nullopt for one that is not of the journal's form (a
// line an editor or a crash left).
struct JournalEntry {
  std::string when;  // "2026-12-17 08:29:42"
  std::string message;
  Outcome outcome = Outcome::kConverted;
  std::string reason;
  // What went wrong after the outcome stood (RunEnd::afterwards).
  std::vector<std::string> afterwards;
  // The cause the run's end carried, known again by the run's own words
  // that open it (CauseWords), never by the system's.
  EndCause cause = EndCause::kNone;
  // What the cause is about (RunEnd::about), read back from the reason.
  std::string about;
};
std::optional<JournalEntry> ReadJournalLine(std::string_view line);

// Whether the settings file's [SETUP] leaves the journal on: LOG=NO there
// turns it off; with no settings file, or one that cannot be read, it is on.
bool JournalWanted(const Station& station);

// The journal's bytes as they stand; nullopt when there is none or it
// cannot be read whole.
std::optional<std::string> ReadJournal(const Station& station);

// The newest whole lines of `journal` that fit in `kept` bytes.
std::string_view NewestLines(std::string_view journal, std::size_t kept);

// Adds the line of a run on the message at `message_path` to the journal
// of `station` unless it is turned off; a run that holds the station then
// trims a journal past kJournalLimit. `clock_reading` is the one the run's
// date stamp came from, or 0 when it read none. `journal_wanted` is LOG as
// the run read it with its settings; where it read none, JournalWanted
// reads the settings file for it. Never fails the run: what cannot be
// written is left unwritten.
void RecordRun(const Station& station, std::string_view message_path, std::int64_t clock_reading,
               bool holds_station, const RunEnd& end, std::optional<bool> journal_wanted = std::nullopt);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_RUN_JOURNAL_H_
