// The settings file SERVERS\SEND\VELLUMIX.INI: a SETUP section that holds
// for every message and a section per addressee, with KEY=VALUE lines.
#ifndef VELLUMIX_STATION_SETTINGS_FILE_H_
#define VELLUMIX_STATION_SETTINGS_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "station/outcome.h"
#include "station/records.h"

namespace vellumix {

// Section names are compared by their first ten characters.
constexpr std::size_t kSectionNameLimit = 10;

// The section that holds for every addressee.
constexpr std::string_view kSetup = "SETUP";

// LOG=NO in [SETUP] turns the run journal off (station/run_journal.h, which
// reads it); the settings of a conversion pass it over.
constexpr std::string_view kJournalKey = "LOG";

// A settings value counts as yes when it holds "YES" anywhere.
bool IsYes(std::string_view value);

// What a piece of the settings file is to the reader.
enum class SettingsLineKind { kEmpty, kSection, kComment, kKey };
struct SettingsLine {
  SettingsLineKind kind = SettingsLineKind::kEmpty;
  std::string_view section;          // the name compared: at most ten characters
  std::string_view written_section;  // the name up to "]" or the line's end
  std::string_view key;
  std::string_view value;            // up to its first blank
};
SettingsLine ClassifySettingsLine(std::string_view piece);

// The journal's switch as the lines of the settings file set it, in turn:
// the last LOG of a [SETUP] section; on where there is none.
struct JournalSwitch {
  bool in_setup = false;
  bool wanted = true;
  void Apply(const SettingsLine& line);
};

enum class SettingsKeyKind { kUnknown, kTemplate, kYesNo };
SettingsKeyKind KindOfSettingsKey(std::string_view key);
// Every key the reader knows, for vellumix-check to name the one meant.
std::vector<std::string_view> SettingsKeyNames();

// The settings as read so far, and where the reader stands: whether the
// section it is in applies to the message.
struct SettingsParse {
  ConverterSettings settings;
  bool section_active = false;
};

// Applies one piece of the settings file for a message to `to`. False when
// the reading stops there.
bool ApplySettingsLine(SettingsParse& parse, const Station& station, std::string_view to, std::string_view piece);
// The same for a piece already classified.
bool ApplySettingsLine(SettingsParse& parse, const Station& station, std::string_view to, const SettingsLine& line);

// Reads the settings file for a message to `to` into `settings`, and tells
// `explain` which sections it read and where it stopped. False when the
// file could not be read whole; true when there is none. The rest of the
// file is read for the journal's switch alone (settings.LOG).
bool ReadSettingsFile(ConverterSettings& settings, const Station& station, std::string_view to,
                      Explanations* explain = nullptr);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_SETTINGS_FILE_H_
