/*
 * Works out which settings hold for one addressee, and whether the journal is on, from a settings
 * file read piece by piece. ClassifySettingsLine sorts a piece into section, key or comment;
 * ApplySettingsLine and JournalSwitch each follow the sections with state of their own, so both
 * need the lines in file order. ReadSettingsFile feeds them in one pass: the settings stop at the
 * first foreign section after the addressee's, while the journal switch reads on to the end.
 */
#include "station/settings_file.h"

#include "platform/host_names.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

constexpr std::string_view kTemplateKey = "TEMPLATE";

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
  // Not held to ten characters: "[ABCDEFGHIJKL]" gives all twelve letters here, but "ABCDEFGHIJ"
  // from SectionName.
  std::string_view rest = piece.substr(1);
  return rest.substr(0, rest.find_first_of("]\n"));
}

struct YesNoKey {
  std::string_view key;
  bool ConverterSettings::*field;
};

// One row makes a key known to ApplyKey, KindOfSettingsKey and SettingsKeyNames alike. The
// journal's key stands apart because JournalSwitch takes it up, under a section rule of its own.
constexpr YesNoKey kYesNoKeys[] = {
    {"CONVERT", &ConverterSettings::CONVERT}, {"TRIGGER", &ConverterSettings::TRIGGER},
    {"SYSTEM", &ConverterSettings::SYSTEM},   {"COPY", &ConverterSettings::COPY},
    {"ASCII", &ConverterSettings::ASCII},     {"NEWLINE", &ConverterSettings::NEWLINE},
    {"PARAGRAPH", &ConverterSettings::PARAGRAPH},
};

// A key that matches nothing changes nothing.
void ApplyKey(ConverterSettings& s, const Station& station, std::string_view key, std::string_view value) {
  if (key == kTemplateKey) {
    s.template_path = NamedTemplatePath(station, value);
    return;
  }
  for (const YesNoKey& k : kYesNoKeys) {
    if (key != k.key) continue;
    // Assigned outright, so the last line that applies wins: COPY=YES under [SETUP], then COPY=NO
    // under the addressee's section, leaves COPY false.
    s.*k.field = IsYes(value);
    if (k.field == &ConverterSettings::CONVERT) s.CONVERT_written = std::string(value);
    // A plain-text copy must not be converted again.
    if (k.field == &ConverterSettings::ASCII && s.ASCII) s.TRIGGER = true;
    return;
  }
}

}  // namespace

// "YES" anywhere in the value is enough, so a line feed still hanging on it does no harm.
bool IsYes(std::string_view value) { return Contains(value, "YES"); }

// Only [SETUP] counts here, even while the addressee's section is the active one for the other
// settings.
void JournalSwitch::Apply(const SettingsLine& line) {
  if (line.kind == SettingsLineKind::kSection) in_setup = line.section == kSetup;
  if (line.kind == SettingsLineKind::kKey && in_setup && line.key == kJournalKey) wanted = IsYes(line.value);
}

SettingsKeyKind KindOfSettingsKey(std::string_view key) {
  if (key == kTemplateKey) return SettingsKeyKind::kTemplate;
  if (key == kJournalKey) return SettingsKeyKind::kYesNo;
  for (const YesNoKey& k : kYesNoKeys)
    if (key == k.key) return SettingsKeyKind::kYesNo;
  return SettingsKeyKind::kUnknown;
}

std::vector<std::string_view> SettingsKeyNames() {
  std::vector<std::string_view> names{kTemplateKey, kJournalKey};
  for (const YesNoKey& k : kYesNoKeys) names.push_back(k.key);
  return names;
}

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
  // A line with a capital in front but no key and value to split stays a comment.
  if (!split) return line;
  line.kind = SettingsLineKind::kKey;
  line.key = split->key.substr(0, split->key.find('\n'));
  // "COPY=YES please" gives the value "YES".
  line.value = split->value.substr(0, split->value.find(' '));
  return line;
}

bool ApplySettingsLine(SettingsParse& parse, const Station& station, std::string_view to, std::string_view piece) {
  return ApplySettingsLine(parse, station, to, ClassifySettingsLine(piece));
}

// False tells the caller to stop reading. For the addressee NEWS, a section [OTHER] ahead of
// [NEWS] is merely inactive and reading goes on; the same [OTHER] after [NEWS] ends it, since the
// message is triggered by then. [SETUP] applies in either place.
bool ApplySettingsLine(SettingsParse& parse, const Station& station, std::string_view to, const SettingsLine& line) {
  ConverterSettings& s = parse.settings;
  if (line.kind == SettingsLineKind::kSection) {
    std::string_view name = line.section;
    if (platform::EqualIgnoringCase(name, to)) {
      parse.section_active = true;
      s.triggered = true;
      return true;
    }
    parse.section_active = name == kSetup;
    return !(s.triggered && name != kSetup);
  }
  if (line.kind != SettingsLineKind::kKey || !parse.section_active) return true;
  ApplyKey(s, station, line.key, line.value);
  return true;
}

bool ReadSettingsFile(ConverterSettings& settings, const Station& station, std::string_view to,
                      Explanations* explain) {
  const std::string path = SettingsPath(station);
  const std::string shown = ShownPath(station, path);
  HostTextFile text = OpenHostText(path);
  platform::InputStream& file = text.stream;
  if (!file.is_open()) {
    Explain(explain, shown, 0, "no settings file: the defaults hold");
    // What stands under the name decided that too.
    if (!file.error().NotFound()) ExplainRead(explain, {shown, 0, Taken::kWholeFile, {}});
    // No line reaches a JournalSwitch on this path, so LOG is set by hand.
    settings.LOG = true;
    return true;
  }
  // Half-read settings could convert what the operator excluded.
  if (text.misfit)
    EndRun(Outcome::kSettingsUnreadable, EndCause::kUtf16Misfit, shown,
           text.misfit->Rest() + ": the message goes out unconverted", text.misfit->line);
  SettingsParse parse{settings};
  JournalSwitch journal;
  std::string read;  // the sections read, for the record
  bool in_a_section = false;
  bool stopped = false;
  int line = 1;
  std::string piece;
  while (!stopped && file.ReadPiece(piece, kPieceLimit)) {
    const SettingsLine kind = ClassifySettingsLine(piece);
    journal.Apply(kind);
    const bool goes_on = ApplySettingsLine(parse, station, to, kind);
    // Tested after ApplySettingsLine, so that section_active already speaks for this line.
    if (kind.kind == SettingsLineKind::kKey && kind.key == "CONVERT" && parse.section_active)
      parse.settings.CONVERT_line = line;
    if (kind.kind != SettingsLineKind::kSection) {
      // Lines above every section, and those of a section that applies.
      if (!in_a_section || parse.section_active) ExplainRead(explain, {shown, line, Taken::kLine});
    } else {
      in_a_section = true;
      std::string name(kind.section);
      // Comes before the section_active test: a section that stops the reading is inactive too and
      // would otherwise be noted as passed over.
      if (!goes_on) {
        ExplainRead(explain, {shown, line, Taken::kStop});
        Explain(explain, shown, line,
                "reading stops at [" + name + "]: the message is triggered and [" + name +
                    "] is neither [SETUP] nor the addressee's");
        stopped = true;
      } else if (!parse.section_active) {
        ExplainRead(explain, {shown, line, Taken::kPassedOver});
      } else {
        ExplainRead(explain, {shown, line, Taken::kLine});
        read += (read.empty() ? "" : ", ") + ("[" + name + "] line " + std::to_string(line));
        // An active section not named [SETUP] can only be the addressee's; the second test covers
        // an addressee who is called SETUP.
        if (name != kSetup || platform::EqualIgnoringCase(to, kSetup))
          Explain(explain, shown, line, "[" + name + "] is the addressee's section: it sets off the trigger");
      }
    }
    // A line longer than kPieceLimit arrives in several pieces; only the one with the line feed
    // moves the count on, so all of them carry the same line number.
    if (!piece.empty() && piece.back() == '\n') ++line;
  }
  // ReadPiece ends the loop on a failure as well as at the end of the file. What was parsed is
  // handed over only past this point.
  if (file.Failed()) return false;
  settings = std::move(parse.settings);
  Explain(explain, shown, 0, "sections read: " + (read.empty() ? std::string("none") : read));
  // The journal reads the whole file, as the host's reading of it would.
  while (file.ReadPiece(piece, kPieceLimit)) journal.Apply(ClassifySettingsLine(piece));
  // A failure in this last stretch costs only the journal's answer: LOG keeps its value and the
  // settings already taken stand.
  if (!file.Failed()) settings.LOG = journal.wanted;
  return true;
}

}  // namespace vellumix
