#include "driver/convert_decision.h"

#include "platform/host_names.h"
#include "station/host_text.h"
#include "station/settings_file.h"

namespace vellumix {
namespace {

// The subject is the message's fourth line.
constexpr int kSubjectLine = 4;

// The subject's mark: a leading "/", "^.txt" or "^.cw" keep a message
// from being converted; "^.htm" sets off the trigger.
enum class SubjectMark { kNone, kSlash, kPlainText, kTrigger };

SubjectMark ReadSubjectMark(std::string_view subject_line) {
  std::string subject = platform::LowerAscii(subject_line);
  if (!subject.empty() && subject.front() == '/') return SubjectMark::kSlash;
  if (Contains(subject, "^.txt") || Contains(subject, "^.cw")) return SubjectMark::kPlainText;
  if (Contains(subject, "^.htm")) return SubjectMark::kTrigger;
  return SubjectMark::kNone;
}

// Ends the run for a subject that keeps the message from being converted;
// takes "^.htm" off the subject and sets off the trigger.
void ApplySubjectMarks(const Station& station, Message& message, ConverterSettings& settings,
                       Explanations* explain) {
  const std::string file = ShownPath(station, message.path);
  std::string& subject = message.header.SUBJECT;
  switch (ReadSubjectMark(subject)) {
    case SubjectMark::kSlash:
      EndRun(Outcome::kNotConverted, EndCause::kSubjectSlash, file, ": never converted", kSubjectLine);
    case SubjectMark::kPlainText:
      EndRun(Outcome::kNotConverted, EndCause::kSubjectPlainText, file, ": never converted", kSubjectLine);
    case SubjectMark::kTrigger:
      Explain(explain, file, kSubjectLine, "the subject holds ^.htm: the trigger is set off, the mark taken off");
      settings.triggered = true;
      subject.erase(subject.rfind('^'));
      break;
    case SubjectMark::kNone:
      Explain(explain, file, kSubjectLine,
              "the subject has no ^.htm: no trigger unless " + message.header.TO + " has a section in the settings");
      break;
  }
}

bool WillConvert(const ConverterSettings& settings) { return settings.CONVERT == settings.triggered; }

// A yes written in small letters: the operator meant YES, the run reads NO.
bool MeantYes(const ConverterSettings& settings) {
  return !settings.CONVERT && IsYes(platform::UpperAscii(settings.CONVERT_written));
}

// Why a message the settings keep as it is goes out so, named as the
// operator wrote it: a value in small letters at its own line.
[[noreturn]] void EndDeclined(const Station& station, const Message& message, const ConverterSettings& settings) {
  const std::string file = ShownPath(station, message.path);
  if (settings.CONVERT)
    EndRun(Outcome::kNotConverted, EndCause::kNotTriggered, file, NoTriggerRest(message.header.TO), 0,
           message.header.TO);
  const std::string triggered = " messages without a trigger, and this one is triggered";
  if (MeantYes(settings))
    EndRun(Outcome::kNotConverted, EndCause::kConvertMisread, ShownPath(station, SettingsPath(station)),
           settings.CONVERT_written + " reads as NO: write YES (only capitals count); CONVERT=NO converts only" +
               triggered,
           settings.CONVERT_line);
  EndRun(Outcome::kNotConverted, EndCause::kConvertDeclined, file, triggered);
}

}  // namespace

ConverterSettings ReadConverterSettings(const Station& station, Message& message, Explanations* explain,
                                        std::optional<bool>* journal_wanted) {
  ConverterSettings settings;
  ApplySubjectMarks(station, message, settings, explain);
  // Half-read settings could convert what the operator excluded.
  if (!ReadSettingsFile(settings, station, message.header.TO, explain))
    EndRun(Outcome::kSettingsUnreadable, ShownPath(station, SettingsPath(station)),
           "cannot be read whole: the message goes out unconverted");
  // Known before the run may end here, for the journal.
  if (journal_wanted != nullptr) *journal_wanted = settings.LOG;
  const std::string file = ShownPath(station, message.path);
  std::string rule = std::string("CONVERT=") + (settings.CONVERT ? "YES" : "NO") + " and " +
                     (settings.triggered ? "triggered" : "not triggered");
  if (!WillConvert(settings)) EndDeclined(station, message, settings);
  Explain(explain, file, 0, "to be converted: " + rule);
  return settings;
}

}  // namespace vellumix
