// The state of one run: every record the run shares between its steps.
// A run handles one message from start to end; nothing survives it but files.
#ifndef VELLUMIX_DRIVER_RUN_STATE_H_
#define VELLUMIX_DRIVER_RUN_STATE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/stream.h"

namespace vellumix {

// Thrown wherever the run ends early; main() catches it and exits with 0.
// Open streams close themselves on the way out.
struct RunEnds {};
[[noreturn]] void EndRun();

struct MessageHeader {
  std::string TYPE;
  std::string TO;
  std::string ADDRESS;
  std::string SUBJECT;
  std::string MID;
};

struct DateStamp {
  std::string YYYY, YY, MMM, MM, DD, HH, NN, SS;
};

struct ConverterSettings {
  std::string TemplatePath;
  bool TemplateChosen = false;
  bool Triggered = false;
  bool TRIGGER = true;
  bool SYSTEM = false;
  bool ASCII = false;
  bool COPY = false;
  bool CONVERT = true;
  bool SectionActive = false;
  bool NEWLINE = false;
  bool PARAGRAPH = true;
};

struct StationProfile {
  std::string MYCALL;
  std::string FIRSTNAME;   // $1STNAME
  std::string SECONDNAME;  // $2NDNAME
  std::string QTH;
  std::string QRA;
  std::string WAB;
  std::string BBS;
  std::string VERSION;     // $PROGRAM_VERSION
  bool loaded = false;
};

struct PublishedFile {
  std::string name;
  std::string description;
  std::string folder;
  std::int32_t time = 0;
};

// Whether library and arrival files exist, as found once in this run, so
// that a long library log is tested file by file once and not once per
// reference. Only a relocation changes these files during a run: it forgets
// the paths it touched.
struct FileExistenceCache {
  // Keyed by the path folded to one spelling (case, separators, "." and
  // ".."); every spelling that was tested keeps its own result.
  std::unordered_map<std::string, std::vector<std::pair<std::string, bool>>> known;
  // The folded paths forgotten so far, in order, so that a result kept
  // elsewhere can tell whether it still holds.
  std::vector<std::string> forgotten;
  // The names, case folded, in each folder where a file was found missing:
  // where names are matched without regard to case, every further miss would
  // otherwise search the whole folder. No value where it cannot be listed.
  std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> folders;
};

struct RunState {
  std::string MessagePath;
  std::string HomeDir;  // ends with a separator

  platform::InputStream MessageStream;
  MessageHeader Header;
  std::int64_t ClockReading = 0;
  DateStamp Stamp;
  ConverterSettings Settings;
  std::string TemplateName;
  StationProfile Profile;
  std::int32_t NameClock = 0;

  std::string PageFilePath;
  platform::OutputStream PageFile;
  // Set when any stream feeding the page failed: such a page never replaces
  // the message.
  bool PageFailed = false;
  // Fragment files open at once while the page is copied.
  int FragmentDepth = 0;

  std::string SevenPlusPart;
  std::string SevenPlusFileName;
  PublishedFile Published;

  FileExistenceCache LibraryFiles;
};

// Text helpers shared by every step. Case changes touch A-Z and a-z only.
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool Contains(std::string_view text, std::string_view part);
// The text up to its first NUL, as a C string would end there.
std::string_view UpToNul(std::string_view text);
// White space as the C library's word scanning sees it.
bool IsWhiteSpace(char c);
// Either separator of the host's paths.
bool IsPathSeparator(char c);

// A "KEY=value" line of the host's files, split as its C scanner splits it:
// the key runs to the first '=' or blank (a line feed included), then comes
// a run of '=' and blanks, then the value up to the line feed, blanks kept.
// No key when the piece begins with '=' or a blank.
struct KeyValue {
  std::string_view key;
  std::string_view value;
};
std::optional<KeyValue> SplitKeyValue(std::string_view piece);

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

// Seconds from 1 January 1970 to 1 January 1980.
constexpr std::int64_t kDosEpochOffset = 315532800;

// HomeDir followed by a relative path in the host's form.
std::string HomePath(const RunState& state, std::string_view relative);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_RUN_STATE_H_
