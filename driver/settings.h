// The convert decision: the subject's marks, then the settings file.
#ifndef VELLUMIX_DRIVER_SETTINGS_H_
#define VELLUMIX_DRIVER_SETTINGS_H_

#include <string_view>

#include "run/outcome.h"
#include "run/run_state.h"

namespace vellumix {

// The subject's mark: a leading "/", "^.txt" or "^.cw" keep a message
// from being converted; "^.htm" sets off the trigger.
enum class SubjectMark { kNone, kSlash, kPlainText, kTrigger };
SubjectMark ReadSubjectMark(std::string_view subject);

// Ends the run for a subject that keeps the message from being converted;
// takes "^.htm" off the subject and sets off the trigger.
void ApplySubjectMarks(const Station& station, Message& message, ConverterSettings& settings,
                       Explanations* explain = nullptr);

// CONVERT=NO turns the trigger's meaning round.
bool WillConvert(const ConverterSettings& settings);

// Applies the subject marks and the settings file; returns the settings
// when the message is to be converted, otherwise the run ends. May shorten
// SUBJECT.
ConverterSettings ReadConverterSettings(const Station& station, Message& message, Explanations* explain = nullptr);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_SETTINGS_H_
