#include "page/template_copy.h"

#include "page/text_rendering.h"

namespace vellumix {
namespace {

constexpr std::size_t kNameLimit = 21;
// A name that fills kNameLimit ends itself; what follows is plain text again.
constexpr int kNameFull = -2;
// Fragments looked for in one page. Depth alone does not bound the work: a
// fragment that names itself three times would be opened 3^14 times. Real
// templates bring in a few dozen; past this, names expand to nothing.
constexpr int kFragmentExpansionLimit = 1000;
constexpr std::string_view kVersionDate = "Nov 13 1998";

bool IsNameCharacter(int c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

using StringField = const std::string* (*)(const RunState&);

struct Variable {
  std::string_view name;
  StringField value;  // null for TEXT and DATA
};

// In the order a name is compared with them.
const Variable kVariables[] = {
    {"MYCALL", [](const RunState& s) { return &s.Profile.MYCALL; }},
    {"1STNAME", [](const RunState& s) { return &s.Profile.FIRSTNAME; }},
    {"2NDNAME", [](const RunState& s) { return &s.Profile.SECONDNAME; }},
    {"QTH", [](const RunState& s) { return &s.Profile.QTH; }},
    {"QRA", [](const RunState& s) { return &s.Profile.QRA; }},
    {"WAB", [](const RunState& s) { return &s.Profile.WAB; }},
    {"BBS", [](const RunState& s) { return &s.Profile.BBS; }},
    {"VERSION", [](const RunState& s) { return &s.Profile.VERSION; }},
    {"YYYY", [](const RunState& s) { return &s.Stamp.YYYY; }},
    {"YY", [](const RunState& s) { return &s.Stamp.YY; }},
    {"MMM", [](const RunState& s) { return &s.Stamp.MMM; }},
    {"MM", [](const RunState& s) { return &s.Stamp.MM; }},
    {"DD", [](const RunState& s) { return &s.Stamp.DD; }},
    {"HH", [](const RunState& s) { return &s.Stamp.HH; }},
    {"NN", [](const RunState& s) { return &s.Stamp.NN; }},
    {"SS", [](const RunState& s) { return &s.Stamp.SS; }},
    {"TYPE", [](const RunState& s) { return &s.Header.TYPE; }},
    {"TO", [](const RunState& s) { return &s.Header.TO; }},
    {"ADDRESS", [](const RunState& s) { return &s.Header.ADDRESS; }},
    {"SUBJECT", [](const RunState& s) { return &s.Header.SUBJECT; }},
    {"MID", [](const RunState& s) { return &s.Header.MID; }},
    {"TEMPLATE", [](const RunState& s) { return &s.TemplateName; }},
    {"TEXT", nullptr},
    {"DATA", nullptr},
};

void ExpandFragment(RunState& state, std::string_view name) {
  if (state.FragmentDepth >= kFragmentDepthLimit || state.FragmentExpansions >= kFragmentExpansionLimit) return;
  ++state.FragmentExpansions;
  platform::InputStream fragment = platform::InputStream::Open(FragmentPath(state, name));
  if (!fragment.is_open()) return;
  ++state.FragmentDepth;
  CopyTemplateText(state, fragment);
  --state.FragmentDepth;
  if (fragment.Failed()) state.PageFailed = true;
}

// Reads the name after a "$"; returns what ended it: the character after
// it, kEnd, or kNameFull.
int ReadVariableName(platform::InputStream& in, std::string& name) {
  for (;;) {
    int next = in.Get();
    if (!IsNameCharacter(next)) return next;
    name.push_back(static_cast<char>(next));
    if (name.size() == kNameLimit) return kNameFull;
  }
}

}  // namespace

std::string FragmentPath(const RunState& state, std::string_view name) {
  std::string path = HomePath(state, "template\\");
  path.append(name);
  path.append(".VLX");
  return path;
}

bool IsVariable(std::string_view name) {
  for (const Variable& v : kVariables)
    if (name == v.name) return true;
  return false;
}

void ScanTemplateNames(platform::InputStream& in, const TemplateNameSeen& seen) {
  int line = 1;
  for (int c = in.Get(); c != platform::InputStream::kEnd; c = in.Get()) {
    if (c == '\n') ++line;
    if (c != '$') continue;
    std::string name;
    int ending = ReadVariableName(in, name);
    seen(name, line);
    if (ending == platform::InputStream::kEnd) break;
    if (ending == '\n') ++line;
  }
}

void CopyTemplateText(RunState& state, platform::InputStream& in) {
  platform::OutputStream& page = *state.PageFile;
  for (;;) {
    int c = in.Get();
    if (c == platform::InputStream::kEnd) break;
    if (c != '$') {
      page.Put(static_cast<char>(c));
      continue;
    }
    std::string name;
    int ending = ReadVariableName(in, name);
    ExpandVariable(state, name);
    if (ending == platform::InputStream::kEnd) break;
    if (ending >= 0) page.Put(static_cast<char>(ending));
  }
  if (in.Failed()) state.PageFailed = true;
}

void ExpandVariable(RunState& state, std::string_view name) {
  for (const Variable& v : kVariables) {
    if (name != v.name) continue;
    if (v.value != nullptr) {
      state.PageFile->Write(*v.value(state));
    } else {
      WriteMarkerComment(state);
      if (name == "TEXT") {
        RenderMessageText(state);
      } else {
        CopyMessageData(state);
      }
      if (state.MessageStream.Failed()) state.PageFailed = true;
    }
    return;
  }
  ExpandFragment(state, name);
}

void WriteMarkerComment(RunState& state) {
  std::string comment = "\n<!-- Vellumix Plus for Corvina (template ";
  comment += state.TemplateName;
  comment += ") ";
  comment += kVersionDate;
  comment += " -->\n";
  state.PageFile->Write(comment);
}

void CopyMessageData(RunState& state) {
  std::string piece;
  while (state.MessageStream.ReadPiece(piece, kPieceLimit)) state.PageFile->Write(UpToNul(piece));
}

}  // namespace vellumix
