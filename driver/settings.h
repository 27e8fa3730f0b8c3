// The convert decision: subject marks and the settings file
// SERVERS\SEND\VELLUMIX.INI, with a SETUP section and one per addressee.
#ifndef VELLUMIX_DRIVER_SETTINGS_H_
#define VELLUMIX_DRIVER_SETTINGS_H_

#include <functional>
#include <string>
#include <string_view>

#include "run/run_state.h"

namespace vellumix {

// Applies the subject marks and the settings file; returns when the message
// is to be converted, otherwise the run ends. May shorten SUBJECT.
void ReadConverterSettings(RunState& state);

// Ends the run for a subject that keeps the message from being converted;
// takes "^.htm" off the subject and sets off the trigger.
void ApplySubjectMarks(RunState& state);

// A settings value counts as yes when it holds "YES" anywhere.
bool IsYes(std::string_view value);

// Applies one piece of the settings file. False when the reading stops.
bool ApplySettingsLine(RunState& state, std::string_view piece);

// What a piece of the settings file is to the reader, as ApplySettingsLine
// takes it (the review of a station explains it by the same rule).
enum class SettingsLineKind { kEmpty, kSection, kComment, kKey };
struct SettingsLine {
  SettingsLineKind kind = SettingsLineKind::kEmpty;
  std::string_view section;          // the name compared: at most ten characters
  std::string_view written_section;  // the name up to "]" or the line's end
  std::string_view key;
  std::string_view value;            // up to its first blank
};
SettingsLine ClassifySettingsLine(std::string_view piece);

enum class SettingsKeyKind { kUnknown, kTemplate, kYesNo };
SettingsKeyKind KindOfSettingsKey(std::string_view key);

// The subject's mark: a leading "/", "^.txt" or "^.cw" keep a message
// from being converted; "^.htm" sets off the trigger.
enum class SubjectMark { kNone, kSlash, kPlainText, kTrigger };
SubjectMark ReadSubjectMark(std::string_view subject);

// The path a TEMPLATE value names.
std::string NamedTemplatePath(const RunState& state, std::string_view value);
std::string SettingsPath(const RunState& state);

// Reads the settings file piece by piece through ApplySettingsLine; `seen`
// hears of each piece and whether the reading goes on after it. False when
// the file could not be read whole; true when there is none.
using SettingsPieceSeen = std::function<void(std::string_view piece, bool goes_on)>;
bool ReadSettingsFile(RunState& state, const SettingsPieceSeen& seen = {});

// CONVERT=NO turns the trigger's meaning round.
bool WillConvert(const ConverterSettings& settings);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_SETTINGS_H_
