// The host's text rules, shared by every step of a run: files read in line
// pieces, words, KEY=value lines, case folding, the date texts and the name
// clock. (How the host names files lies in platform/host_names.h.)
#ifndef VELLUMIX_STATION_HOST_TEXT_H_
#define VELLUMIX_STATION_HOST_TEXT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_names.h"
#include "platform/stream.h"
#include "station/utf16_text.h"

namespace vellumix {

// The host reads its text files with an 80-byte line buffer: a piece is at
// most 79 characters, and a longer line comes as several pieces.
constexpr std::size_t kPieceLimit = 80;

bool Contains(std::string_view text, std::string_view part);
// Whether the text holds `lower_part` once A-Z are folded to a-z: what
// Contains(LowerAscii(text), lower_part) answers, without the copy.
bool ContainsIgnoringCase(std::string_view text, std::string_view lower_part);
// Whether the text begins with `lower_part` once A-Z are folded to a-z.
inline bool StartsWithIgnoringCase(std::string_view text, std::string_view lower_part) {
  if (text.size() < lower_part.size()) return false;
  for (std::size_t k = 0; k < lower_part.size(); ++k)
    if (platform::FoldAscii(text[k]) != lower_part[k]) return false;
  return true;
}
// Where a search for `lower_part` in text of any case looks: its first byte
// that no case change touches (not a-z), which can be searched for as it
// is; the part's size when every byte is a letter.
constexpr std::size_t CaseFreeAnchor(std::string_view lower_part) {
  std::size_t at = 0;
  while (at < lower_part.size() && lower_part[at] >= 'a' && lower_part[at] <= 'z') ++at;
  return at;
}
// The text up to its first NUL, as a C string would end there.
std::string_view UpToNul(std::string_view text);
// Cuts the text at its first NUL, as a C string ends there, and folds A-Z
// to a-z where it lies: one pass for both, eight bytes at a time.
void LowerAsciiUpToNul(std::string& text);
// The white-space separated words of a line, at most `most` of them.
std::vector<std::string_view> Words(std::string_view line, std::size_t most = SIZE_MAX);

// A "KEY=value" line of the host's files, split as its C scanner splits it:
// the key runs to the first '=' or blank (a line feed included), then comes
// a run of '=' and blanks, then the value up to the line feed, blanks kept.
// No key when the piece begins with '=' or a blank.
struct KeyValue {
  std::string_view key;
  std::string_view value;
};
std::optional<KeyValue> SplitKeyValue(std::string_view piece);

// Current editors (Notepad among them) start a file saved as UTF-8 with a
// byte order mark. OpenHostText passes it over, so that the first line
// counts and no page carries it.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A station text file (settings, PERSONAL.TXT, packet.ini, a template or a
// fragment) opened as the run reads it: a UTF-8 mark passed over, and a
// file saved as "Unicode" (UTF-16, run/utf16_text.h) read as the
// Windows-1252 text it holds, so that no NUL byte of it reaches a page.
struct HostTextFile {
  // Unopened when the file cannot be opened; a stream that has failed when
  // a UTF-16 file cannot be read whole.
  platform::InputStream stream;
  bool utf16 = false;
  // A UTF-16 character Windows-1252 lacks: the run takes the file for
  // unreadable. The stream then reads '?' in its place, for a reader that
  // only looks (vellumix-check).
  std::optional<Utf16Misfit> misfit;
};
HostTextFile OpenHostText(std::string_view path);

// Where a line holds UTF-8 text: the first byte of a character written as
// two to four bytes (a lead byte and its continuation bytes). Text in the
// host's Windows-1252 makes no such sequence in practice ("Grüße" is
// "Gr\xFC\xDFe"); UTF-8 makes one of every letter outside ASCII.
std::optional<std::size_t> FindUtf8Sequence(std::string_view line);

// "Jan" to "Dec", indexed by month 0 to 11.
extern const std::array<const char*, 12> kMonthNames;

// The calendar fields of a clock reading taken as GMT.
struct CalendarTime {
  int year = 1970;  // full year
  int month = 0;    // 0 to 11
  int day = 1;      // 1 to 31
  int hour = 0, minute = 0, second = 0;
};
CalendarTime BreakDownClock(std::int64_t seconds);

// The year as the host writes it in two digits: years since 1900, less 100
// above 99 (so 2100 gives 100).
int YearOfCentury(int year);

// The name clock's start for a clock reading: seconds since 1 January 1980,
// in the host's signed 32 bits.
std::int32_t NameClockAt(std::int64_t clock_reading);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_HOST_TEXT_H_
