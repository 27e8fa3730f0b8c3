/*
 * Decides whether a message is converted and with which options. The subject is judged first and
 * may end the run or set Triggered. The settings file is then read piece by piece; each piece is
 * classified and, inside an active section, applied to state.Settings. SETUP and the section named
 * after the message's TO are the active ones. At the end CONVERT and Triggered together give the
 * verdict.
 */
#include "driver/settings.h"

namespace vellumix {
namespace {

constexpr std::size_t kSectionNameLimit = 10;

}  // namespace

void ApplySubjectMarks(RunState& state) {
  switch (ReadSubjectMark(state.Header.SUBJECT)) {
    case SubjectMark::kSlash:
    case SubjectMark::kPlainText:
      EndRun();
    case SubjectMark::kTrigger:
      state.Settings.Triggered = true;
      // kTrigger means the subject holds a '^', so rfind finds one; "News^.HTM" becomes "News",
      // and whatever follows the mark goes too.
      state.Header.SUBJECT.erase(state.Header.SUBJECT.rfind('^'));
      break;
    case SubjectMark::kNone:
      break;
  }
}

namespace {

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The name after "[" up to the first "]" within ten characters; with no "]"
// there, the ten characters or the rest of the piece.
std::string_view SectionName(std::string_view piece) {
  std::string_view rest = piece.substr(1);
  std::string_view window = rest.substr(0, kSectionNameLimit);
  std::size_t close = window.find(']');
  return close == std::string_view::npos ? window : window.substr(0, close);
}

// The name as the operator wrote it: up to "]" or the end of the line.
std::string_view WrittenSectionName(std::string_view piece) {
  // Not held to ten characters: "[ABCDEFGHIJKL]" gives ABCDEFGHIJKL here but ABCDEFGHIJ from
  // SectionName, whose result is the one sections are matched by.
  std::string_view rest = piece.substr(1);
  return rest.substr(0, rest.find_first_of("]\n"));
}

constexpr std::string_view kTemplateKey = "TEMPLATE";

// A row in the table makes a key known to both ApplyKey and KindOfSettingsKey; the member pointer
// says which flag it sets.
struct YesNoKey {
  std::string_view key;
  bool ConverterSettings::*field;
};

constexpr YesNoKey kYesNoKeys[] = {
    {"CONVERT", &ConverterSettings::CONVERT}, {"TRIGGER", &ConverterSettings::TRIGGER},
    {"SYSTEM", &ConverterSettings::SYSTEM},   {"COPY", &ConverterSettings::COPY},
    {"ASCII", &ConverterSettings::ASCII},     {"NEWLINE", &ConverterSettings::NEWLINE},
    {"PARAGRAPH", &ConverterSettings::PARAGRAPH},
};

void ApplyKey(ConverterSettings& s, const RunState& state, std::string_view key, std::string_view value) {
  if (key == kTemplateKey) {
    s.TemplatePath = NamedTemplatePath(state, value);
    s.TemplateChosen = true;
    return;
  }
  for (const YesNoKey& k : kYesNoKeys) {
    if (key != k.key) continue;
    // A value without YES, even an empty one, clears the flag, so a later line overrides an
    // earlier one.
    s.*k.field = IsYes(value);
    // A plain-text copy must not be converted again.
    if (k.field == &ConverterSettings::ASCII && s.ASCII) s.TRIGGER = true;
    return;
  }
}

}  // namespace

bool IsYes(std::string_view value) { return Contains(value, "YES"); }

SubjectMark ReadSubjectMark(std::string_view subject_line) {
  std::string subject = LowerAscii(subject_line);
  // The order settles mixed subjects: a slash or a plain-text mark wins over "^.htm", and the
  // message stays unconverted.
  if (!subject.empty() && subject.front() == '/') return SubjectMark::kSlash;
  if (Contains(subject, "^.txt") || Contains(subject, "^.cw")) return SubjectMark::kPlainText;
  if (Contains(subject, "^.htm")) return SubjectMark::kTrigger;
  return SubjectMark::kNone;
}

SettingsKeyKind KindOfSettingsKey(std::string_view key) {
  if (key == kTemplateKey) return SettingsKeyKind::kTemplate;
  for (const YesNoKey& k : kYesNoKeys)
    if (key == k.key) return SettingsKeyKind::kYesNo;
  return SettingsKeyKind::kUnknown;
}

std::string NamedTemplatePath(const RunState& state, std::string_view value) {
  std::string path = HomePath(state, "template\\");
  path.append(value);
  return path;
}

std::string SettingsPath(const RunState& state) { return HomePath(state, "SERVERS\\SEND\\VELLUMIX.INI"); }

SettingsLine ClassifySettingsLine(std::string_view piece) {
  SettingsLine line;
  piece = UpToNul(piece);
  if (piece.empty()) return line;
  if (piece.front() == '[') {
    line.kind = SettingsLineKind::kSection;
    line.section = SectionName(piece);
    line.written_section = WrittenSectionName(piece);
    return line;
  }
  line.kind = SettingsLineKind::kComment;
  if (!IsUpperLetter(piece.front())) return line;
  // The host's KEY=value split; here the key also ends at the line feed
  // and the value at its first blank.
  std::optional<KeyValue> split = SplitKeyValue(piece);
  if (!split) return line;
  line.kind = SettingsLineKind::kKey;
  // A line with no "=" or blank, such as "COPY\n", would otherwise keep the line feed in its key
  // and match nothing.
  line.key = split->key.substr(0, split->key.find('\n'));
  line.value = split->value.substr(0, split->value.find(' '));
  return line;
}

bool ApplySettingsLine(RunState& state, std::string_view piece) {
  ConverterSettings& s = state.Settings;
  SettingsLine line = ClassifySettingsLine(piece);
  if (line.kind == SettingsLineKind::kSection) {
    std::string_view name = line.section;
    if (platform::EqualIgnoringCase(name, state.Header.TO)) {
      s.SectionActive = true;
      s.Triggered = true;
      return true;
    }
    s.SectionActive = name == "SETUP";
    // Once Triggered is set, by the subject or by a section, the next section that is neither
    // SETUP nor TO's ends the reading; before that, such a section is only skipped.
    return !(s.Triggered && name != "SETUP");
  }
  if (line.kind != SettingsLineKind::kKey || !s.SectionActive) return true;
  ApplyKey(s, state, line.key, line.value);
  return true;
}

bool ReadSettingsFile(RunState& state, const SettingsPieceSeen& seen) {
  platform::InputStream file = platform::InputStream::Open(SettingsPath(state));
  // A file that cannot be opened counts as no settings, and the values already in Settings stand;
  // a read that fails later returns false.
  if (!file.is_open()) return true;
  std::string piece;
  while (file.ReadPiece(piece, kPieceLimit)) {
    bool goes_on = ApplySettingsLine(state, piece);
    if (seen) seen(piece, goes_on);
    if (!goes_on) break;
  }
  return !file.Failed();
}

// With CONVERT on, triggered messages are converted; with it off, the untriggered ones are.
bool WillConvert(const ConverterSettings& settings) { return settings.CONVERT == settings.Triggered; }

void ReadConverterSettings(RunState& state) {
  // Must come before the file is read, because Triggered decides where ApplySettingsLine stops.
  ApplySubjectMarks(state);
  // Half-read settings could convert what the operator excluded.
  if (!ReadSettingsFile(state)) EndRun();
  if (!WillConvert(state.Settings)) EndRun();
}

}  // namespace vellumix
