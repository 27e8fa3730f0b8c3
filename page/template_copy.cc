#include "page/template_copy.h"

#include <utility>

#include "page/text_rendering.h"
#include "station/host_text.h"
#include "station/outcome.h"
#include "station/station_profile.h"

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
// The marker comment before the text: its start, the template's name, ") ",
// the version's date, its end.
constexpr std::string_view kMarkerStart = "<!-- Vellumix Plus for Corvina (template ";
constexpr std::string_view kMarkerEnd = " -->";

// Takes the int that Get returns, so kEnd ends a name too. Lower case is outside both ranges:
// "$QTHx" is the name QTH and a plain x.
bool IsNameCharacter(int c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

using StringValue = std::string (*)(const PageValues&);

struct Variable {
  std::string_view name;
  StringValue value;  // null for TEXT and DATA
  std::string_view profile_key = {};  // the key of PERSONAL.TXT the value comes from
};

// In the order a name is compared with them.
const Variable kVariables[] = {
    {"MYCALL", [](const PageValues& v) { return v.profile.MYCALL; }, "$MYCALL"},
    {"1STNAME", [](const PageValues& v) { return v.profile.FIRSTNAME; }, "$1STNAME"},
    {"2NDNAME", [](const PageValues& v) { return v.profile.SECONDNAME; }, "$2NDNAME"},
    {"QTH", [](const PageValues& v) { return v.profile.QTH; }, "$QTH"},
    {"QRA", [](const PageValues& v) { return v.profile.QRA; }, "$QRA"},
    {"WAB", [](const PageValues& v) { return v.profile.WAB; }, "$WAB"},
    {"BBS", [](const PageValues& v) { return v.profile.BBS; }, "$BBS"},
    {"VERSION", [](const PageValues& v) { return v.profile.VERSION; }, "$PROGRAM_VERSION"},
    {"YYYY", [](const PageValues& v) { return v.stamp.YYYY; }},
    {"YY", [](const PageValues& v) { return v.stamp.YY; }},
    {"MMM", [](const PageValues& v) { return v.stamp.MMM; }},
    {"MM", [](const PageValues& v) { return v.stamp.MM; }},
    {"DD", [](const PageValues& v) { return v.stamp.DD; }},
    {"HH", [](const PageValues& v) { return v.stamp.HH; }},
    {"NN", [](const PageValues& v) { return v.stamp.NN; }},
    {"SS", [](const PageValues& v) { return v.stamp.SS; }},
    {"TYPE", [](const PageValues& v) { return std::string(PageType(v.header)); }},
    {"TO", [](const PageValues& v) { return v.header.TO; }},
    {"ADDRESS", [](const PageValues& v) { return v.header.ADDRESS; }},
    {"SUBJECT", [](const PageValues& v) { return v.header.SUBJECT; }},
    {"MID", [](const PageValues& v) { return ReversedMid(v.header); }},
    {"TEMPLATE", [](const PageValues& v) { return v.template_name; }},
    {"TEXT", nullptr},
    {"DATA", nullptr},
};

void ExpandFragment(PageWriter& page, std::string_view name) {
  if (page.fragment_depth >= kFragmentDepthLimit || page.fragment_expansions >= kFragmentExpansionLimit) return;
  ++page.fragment_expansions;
  const std::string path = FragmentPath(page.station, name);
  HostTextFile fragment = OpenHostText(path);
  if (!fragment.stream.is_open()) return;
  const std::string shown = ShownPath(page.station, path);
  if (page.explain != nullptr)
    page.explain->Read({shown, 0, Taken::kWholeFile, {}, page.source, page.source_line});
  // Left out, the fragment would make a page other than the operator's.
  if (fragment.misfit)
    EndRun(Outcome::kPageNotWhole, EndCause::kUtf16Misfit, shown,
           fragment.misfit->Rest() + ": the message goes out unconverted", fragment.misfit->line);
  std::string outer = std::exchange(page.source, shown);
  const int outer_line = std::exchange(page.source_line, 1);
  ++page.fragment_depth;
  CopyTemplateText(page, fragment.stream);
  --page.fragment_depth;
  page.source = std::move(outer);
  page.source_line = outer_line;
  if (fragment.stream.Failed()) page.failed = true;
}

// Reads the name after a "$"; returns what ended it: the character after
// it, kEnd, or kNameFull.
int ReadVariableName(platform::InputStream& in, std::string& name) {
  for (;;) {
    int next = in.Get();
    // This character is already taken from the stream, so the caller has to write or count it.
    if (!IsNameCharacter(next)) return next;
    name.push_back(static_cast<char>(next));
    if (name.size() == kNameLimit) return kNameFull;
  }
}

}  // namespace

bool IsVariable(std::string_view name) {
  for (const Variable& v : kVariables)
    if (name == v.name) return true;
  return false;
}

// The views point at the literals in kVariables and stay valid after the call.
std::vector<std::string_view> VariableNames() {
  std::vector<std::string_view> names;
  for (const Variable& v : kVariables) names.push_back(v.name);
  return names;
}

void ScanTemplateNames(platform::InputStream& in, const TemplateNameSeen& seen) {
  int line = 1;
  for (int c = in.Get(); c != platform::InputStream::kEnd; c = in.Get()) {
    if (c == '\n') ++line;
    if (c != '$') continue;
    std::string name;
    int ending = ReadVariableName(in, name);
    seen(name, line, ending == '$');
    if (ending == platform::InputStream::kEnd) break;
    if (ending == '\n') ++line;
  }
}

void CopyTemplateText(PageWriter& page, platform::InputStream& in) {
  platform::OutputStream& out = page.out;
  for (;;) {
    int c = in.Get();
    if (c == platform::InputStream::kEnd) break;
    if (c != '$') {
      if (c == '\n') ++page.source_line;
      out.Put(static_cast<char>(c));
      continue;
    }
    std::string name;
    int ending = ReadVariableName(in, name);
    ExpandVariable(page, name);
    if (ending == platform::InputStream::kEnd) break;
    if (ending == '\n') ++page.source_line;
    if (ending >= 0) out.Put(static_cast<char>(ending));
  }
  if (in.Failed()) page.failed = true;
}

void ExpandVariable(PageWriter& page, std::string_view name) {
  for (const Variable& v : kVariables) {
    if (name != v.name) continue;
    if (v.value != nullptr) {
      if (!v.profile_key.empty() && page.explain != nullptr)
        ExplainProfileValue(page.explain, page.station, page.values.profile, v.profile_key);
      page.out.Write(v.value(page.values));
    } else {
      // The text is read once: a second $TEXT or $DATA finds the message
      // at its end and writes only the marker.
      if (page.text_brought && page.explain != nullptr)
        page.explain->Note(page.source, page.source_line,
                           "$" + std::string(name) +
                               " again: the message text is brought in once, so here the page gets only the "
                               "comment that marks where the text goes")
            .Is(FindingKind::kTextAgain);
      page.text_brought = true;
      WriteMarkerComment(page);
      if (name == "TEXT") {
        RenderMessageText(page);
      } else {
        CopyMessageData(page);
      }
      if (page.body.Failed()) page.failed = true;
    }
    return;
  }
  ExpandFragment(page, name);
}

void WriteMarkerComment(PageWriter& page) {
  std::string comment = "\n";
  comment += kMarkerStart;
  comment += page.values.template_name;
  comment += ") ";
  comment += kVersionDate;
  comment += kMarkerEnd;
  comment += "\n";
  page.out.Write(comment);
}

std::optional<std::string> MarkerCommentTemplate(std::string_view line) {
  if (!line.starts_with(kMarkerStart)) return std::nullopt;
  line.remove_prefix(kMarkerStart.size());
  const std::string after_name = ") " + std::string(kVersionDate) + std::string(kMarkerEnd);
  const std::size_t name_end = line.find(after_name);
  if (name_end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, name_end));
}

// Unlike RenderText, this escapes nothing: markup in the message stays markup in the page.
void CopyMessageData(PageWriter& page) {
  std::string piece;
  while (page.body.ReadPiece(piece, kPieceLimit)) page.out.Write(UpToNul(piece));
}

}  // namespace vellumix
