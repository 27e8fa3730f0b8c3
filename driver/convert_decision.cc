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
      EndRun(Outcome::kNotConverted, file, "the subject starts with /: never converted", kSubjectLine);
    case SubjectMark::kPlainText:
      EndRun(Outcome::kNotConverted, file, "the subject holds ^.txt or ^.cw: never converted", kSubjectLine);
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
  if (!WillConvert(settings))
    EndRun(Outcome::kNotConverted, EndCause::kConvertDeclined, file,
           ": " + rule +
               (settings.CONVERT ? "" : " (CONVERT=NO converts only messages without a trigger)"));
  Explain(explain, file, 0, "to be converted: " + rule);
  return settings;
}

}  // namespace vellumix
