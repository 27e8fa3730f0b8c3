#include "driver/settings.h"

namespace vellumix {
namespace {

constexpr std::size_t kSectionNameLimit = 10;

void ApplySubjectMarks(RunState& state) {
  std::string subject = LowerAscii(state.Header.SUBJECT);
  if (!subject.empty() && subject.front() == '/') EndRun();
  if (Contains(subject, "^.txt") || Contains(subject, "^.cw")) EndRun();
  if (Contains(subject, "^.htm")) {
    state.Settings.Triggered = true;
    state.Header.SUBJECT.erase(state.Header.SUBJECT.rfind('^'));
  }
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The name after "[" up to the first "]" within ten characters; with no "]"
// there, the ten characters or the rest of the piece.
std::string_view SectionName(std::string_view piece) {
  std::string_view rest = piece.substr(1);
  std::string_view window = rest.substr(0, kSectionNameLimit);
  std::size_t close = window.find(']');
  return close == std::string_view::npos ? window : window.substr(0, close);
}

void ApplyKey(ConverterSettings& s, const RunState& state, std::string_view key, std::string_view value) {
  if (key == "TEMPLATE") {
    s.TemplatePath = HomePath(state, "template\\");
    s.TemplatePath.append(value);
    s.TemplateChosen = true;
  } else if (key == "CONVERT") {
    s.CONVERT = IsYes(value);
  } else if (key == "TRIGGER") {
    s.TRIGGER = IsYes(value);
  } else if (key == "SYSTEM") {
    s.SYSTEM = IsYes(value);
  } else if (key == "COPY") {
    s.COPY = IsYes(value);
  } else if (key == "ASCII") {
    s.ASCII = IsYes(value);
    if (s.ASCII) s.TRIGGER = true;
  } else if (key == "NEWLINE") {
    s.NEWLINE = IsYes(value);
  } else if (key == "PARAGRAPH") {
    s.PARAGRAPH = IsYes(value);
  }
}

}  // namespace

bool IsYes(std::string_view value) { return Contains(value, "YES"); }

bool ApplySettingsLine(RunState& state, std::string_view piece) {
  ConverterSettings& s = state.Settings;
  piece = UpToNul(piece);
  if (piece.empty()) return true;
  if (piece.front() == '[') {
    std::string_view name = SectionName(piece);
    if (platform::EqualIgnoringCase(name, state.Header.TO)) {
      s.SectionActive = true;
      s.Triggered = true;
      return true;
    }
    s.SectionActive = name == "SETUP";
    return !(s.Triggered && name != "SETUP");
  }
  if (!IsUpperLetter(piece.front()) || !s.SectionActive) return true;
  // The host's KEY=value split; here the key also ends at the line feed
  // and the value at its first blank.
  std::optional<KeyValue> line = SplitKeyValue(piece);
  if (!line) return true;
  std::string_view key = line->key.substr(0, line->key.find('\n'));
  std::string_view value = line->value.substr(0, line->value.find(' '));
  ApplyKey(s, state, key, value);
  return true;
}

void ReadConverterSettings(RunState& state) {
  ApplySubjectMarks(state);
  platform::InputStream file =
      platform::InputStream::Open(HomePath(state, "SERVERS\\SEND\\VELLUMIX.INI"));
  if (file.is_open()) {
    std::string piece;
    while (file.ReadPiece(piece, kPieceLimit))
      if (!ApplySettingsLine(state, piece)) break;
    // Half-read settings could convert what the operator excluded.
    if (file.Failed()) EndRun();
  }
  if (state.Settings.CONVERT != state.Settings.Triggered) EndRun();
}

}  // namespace vellumix
