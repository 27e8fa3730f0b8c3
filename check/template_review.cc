// The templates and the fragments they bring in, read with the name rule of
// CopyTemplateText.
#include <algorithm>
#include <map>
#include <set>

#include "check/review.h"
#include "driver/page_assembly.h"
#include "page/template_copy.h"
#include "platform/platform.h"
#include "station/host_text.h"

namespace vellumix::check {
namespace {

// Deeper than the run goes: a nesting found this deep is past the limit.
constexpr int kBeyondLimit = kFragmentDepthLimit + 1;

// The fragments of a station, each read once.
struct FragmentGraph {
  const Station& station;
  std::map<std::string, std::vector<NamedSpot>> fragment_names;  // by fragment name
  std::map<std::string, int> depth;                                // levels it opens, capped
  std::vector<std::string> walk;                                   // the fragments open on the current walk
  std::map<std::string, std::string> deepest;                      // the name that goes deepest
  // Where a fragment brings in one that is already open, each told once:
  // by the fragment's name and line, the name brought in again and the
  // round it closes ("$A -> $B -> $A").
  struct Loop {
    std::string brought;
    std::string round;
  };
  std::map<std::pair<std::string, int>, Loop> loops;
  std::set<std::string> in_a_loop;  // fragments whose depth comes of a loop
};

bool IsFragmentName(std::string_view name) { return !name.empty() && !IsVariable(name); }

bool IsOpen(const FragmentGraph& graph, const std::string& name) {
  return std::find(graph.walk.begin(), graph.walk.end(), name) != graph.walk.end();
}

// "$A -> $B -> $A": the round from `name`, open on the walk, back to it.
std::string Round(const FragmentGraph& graph, const std::string& name) {
  std::string round;
  for (auto at = std::find(graph.walk.begin(), graph.walk.end(), name); at != graph.walk.end(); ++at)
    round += "$" + *at + " -> ";
  return round + "$" + name;
}

// How many fragment levels `name` opens, capped past the run's limit; a
// fragment that brings itself in again goes past it.
int FragmentDepth(FragmentGraph& graph, const std::string& name) {
  if (auto known = graph.depth.find(name); known != graph.depth.end()) return known->second;
  bool found = false;
  std::vector<NamedSpot> names = NamesIn(FragmentPath(graph.station, name), &found);
  if (!found) return 0;
  graph.fragment_names[name] = names;
  graph.walk.push_back(name);
  int deepest = 0;
  for (const NamedSpot& spot : names) {
    if (!IsFragmentName(spot.name)) continue;
    int d = 0;
    if (IsOpen(graph, spot.name)) {
      graph.loops.emplace(std::pair(name, spot.line), FragmentGraph::Loop{spot.name, Round(graph, spot.name)});
      graph.in_a_loop.insert(name);
      d = kBeyondLimit;
    } else {
      d = FragmentDepth(graph, spot.name);
      if (graph.in_a_loop.contains(spot.name)) graph.in_a_loop.insert(name);
    }
    if (d > deepest) {
      deepest = d;
      graph.deepest[name] = spot.name;
    }
  }
  graph.walk.pop_back();
  int depth = std::min(deepest + 1, kBeyondLimit);
  graph.depth[name] = depth;
  return depth;
}

// "$A -> $B -> $C ...": the path to the deepest level, a few steps of it.
std::string DeepestChain(const FragmentGraph& graph, std::string name) {
  std::string chain = "$" + name;
  for (int step = 0; step < 4; ++step) {
    auto next = graph.deepest.find(name);
    if (next == graph.deepest.end()) return chain;
    name = next->second;
    chain += " -> $" + name;
  }
  return chain + " -> ...";
}

// The names a $ may stand for in this station: the variables and the
// fragments that exist.
std::vector<std::string> KnownNames(const Station& station) {
  std::vector<std::string> names;
  for (std::string_view v : VariableNames()) names.emplace_back(v);
  if (auto entries = platform::ListFolder(TemplateFolder(station))) {
    for (const platform::FolderEntry& entry : *entries) {
      const std::string upper = platform::UpperAscii(entry.name);
      if (!entry.is_folder && upper.ends_with(".VLX")) names.push_back(upper.substr(0, upper.size() - 4));
    }
  }
  return names;
}

void TellUnknownName(const FragmentGraph& graph, const std::vector<std::string>& known, const std::string& shown,
                     const NamedSpot& spot, Findings& findings) {
  const std::string fragment = ShownPath(graph.station, FragmentPath(graph.station, spot.name));
  const std::vector<std::string_view> candidates(known.begin(), known.end());
  std::string step;
  if (std::optional<std::string> meant = NearestName(spot.name, candidates)) {
    step = "did you mean $" + *meant + "? Write $" + *meant + " on this line, or make the fragment " + fragment;
  } else {
    step = "correct the name on this line, or make the fragment " + fragment;
  }
  NeedsAttention(findings, shown, spot.line,
                 "$" + spot.name + " is no variable, and there is no fragment " + fragment +
                     ": the page shows nothing in its place",
                 step)
      .Is(FindingKind::kUnknownName);
}

// The names of one template or fragment. A fragment that brings itself in
// is told once, at the line of the fragment that closes the round; a chain
// too deep without a round, at the template's line that starts it.
void ReviewNames(FragmentGraph& graph, const std::vector<std::string>& known, const std::string& shown,
                 const std::vector<NamedSpot>& names, bool is_template, Findings& findings) {
  std::set<std::string> reported;
  int deepest = 0;
  const NamedSpot* deepest_spot = nullptr;
  for (const NamedSpot& spot : names) {
    if (spot.name.empty()) {
      NeedsAttention(findings, shown, spot.line,
                     "a $ with no name after it is left out of the page (a name is written in capitals and "
                     "digits, as $MYCALL)",
                     "write the name right after the $, or take the $ out")
          .Is(FindingKind::kEmptyName);
      continue;
    }
    if (spot.ended_by_dollar)
      NeedsAttention(findings, shown, spot.line,
                     "$" + spot.name + " is ended by the $ right after it, which the page shows as it stands: the "
                     "name after that $ is not read",
                     "put a blank or a line end between the two names")
          .Is(FindingKind::kEmptyName);
    if (!IsFragmentName(spot.name)) continue;
    int d = FragmentDepth(graph, spot.name);
    if (d == 0 && reported.insert(spot.name).second) TellUnknownName(graph, known, shown, spot, findings);
    if (d > deepest) {
      deepest = d;
      deepest_spot = &spot;
    }
  }
  if (is_template && deepest > kFragmentDepthLimit && !graph.in_a_loop.contains(deepest_spot->name))
    NeedsAttention(findings, shown, deepest_spot->line,
                   "$" + deepest_spot->name + " brings in fragments more than " +
                       std::to_string(kFragmentDepthLimit) + " deep, one inside the other (" +
                       DeepestChain(graph, deepest_spot->name) + "): the page is left without those past " +
                       std::to_string(kFragmentDepthLimit),
                   "put the text of the innermost fragments into the ones that bring them in, so that no more "
                   "than " + std::to_string(kFragmentDepthLimit) + " lie inside each other")
        .Is(FindingKind::kFragmentsTooDeep);
}

void TellLoops(const FragmentGraph& graph, Findings& findings) {
  for (const auto& [spot, loop] : graph.loops) {
    const std::string& fragment = spot.first;
    const std::string& brought = loop.brought;
    const std::string what =
        brought == fragment
            ? "$" + fragment + " brings this fragment into itself: the page repeats it up to " +
                  std::to_string(kFragmentDepthLimit) + " times"
            : "$" + brought + " brings in again a fragment that is already open here (" + loop.round +
                  "): the page repeats them up to " + std::to_string(kFragmentDepthLimit) + " times";
    NeedsAttention(findings, ShownPath(graph.station, FragmentPath(graph.station, fragment)), spot.second, what,
                   "take $" + brought + " out of this line")
        .Is(FindingKind::kFragmentLoop);
  }
}

// Every template of the folder (*.htm) and those the settings name.
std::vector<std::string> TemplatePaths(const Station& station, const SettingsReview& settings) {
  std::vector<std::string> paths;
  std::set<std::string> seen;
  std::string folder = TemplateFolder(station);
  if (auto entries = platform::ListFolder(folder)) {
    for (const platform::FolderEntry& entry : *entries) {
      if (entry.is_folder || !platform::LowerAscii(entry.name).ends_with(".htm")) continue;
      paths.push_back(folder + entry.name);
      seen.insert(platform::FoldedPath(paths.back()));
    }
  }
  for (const std::string& path : settings.named_templates)
    if (seen.insert(platform::FoldedPath(path)).second) paths.push_back(path);
  return paths;
}

void ReviewBlankTemplates(const Station& station, const SettingsReview& settings, Findings& findings) {
  const std::string shown_folder = ShownPath(station, TemplateFolder(station));
  std::string present;
  int count = 0;
  for (int number = 0; number < kBlankTemplates; ++number) {
    std::string path = BlankTemplatePath(station, number);
    if (!platform::Exists(path)) continue;
    // The clock may give it to any message without TEMPLATE: it must open.
    if (HostTextFile text = OpenHostText(path); !text.stream.is_open()) {
      const RunEnd end{Outcome::kNoTemplate, ShownPath(station, path), 0, "", EndCause::kBlankTemplateUnreadable};
      NeedsAttention(findings, end.file, 0,
                     "cannot be opened: " + text.stream.error().words +
                         ": a message the clock gives this template goes out unconverted",
                     NextStepAfter(station, end))
          .Is(FindingKind::kTemplateNamedMissing);
    }
    ++count;
    present += (present.empty() ? "" : ", ") + std::string(platform::LastPathElement(path));
  }
  if (count == 0 && !settings.setup_template.empty()) {
    findings.Note(shown_folder, 0,
                  "none of the 60 blank templates blank00.htm to blank59.htm exists, and none is needed: [SETUP] "
                  "names " + ShownPath(station, settings.setup_template) + " for every message");
    return;
  }
  if (count == 0) {
    NeedsAttention(findings, shown_folder, 0,
                   "none of the 60 blank templates blank00.htm to blank59.htm exists: a message "
                   "without a TEMPLATE key is never converted",
                   "put a template named blank00.htm in " + shown_folder +
                       ", or name one for every message with a line TEMPLATE=name.htm under [SETUP] in " +
                       ShownPath(station, SettingsPath(station)))
        .Is(FindingKind::kNoBlankTemplate);
    return;
  }
  findings.Note(shown_folder, 0,
                std::to_string(count) + " of the 60 blank templates blank00.htm to blank59.htm exist: " + present);
}

// A second $TEXT or $DATA in the order a page is made from the template at
// `path`: the text is brought in once, so there the page gets only the
// marker comment. Told once per place, fragments followed as the copy
// follows them (to their depth limit), each round cut where it closes.
class TextAgainWalk {
 public:
  TextAgainWalk(FragmentGraph& graph, std::set<std::pair<std::string, int>>& told, Findings& findings)
      : graph_(graph), told_(told), findings_(findings) {}

  // Whether the walk met a $TEXT or $DATA.
  bool brought() const { return brought_; }

  void Walk(const std::string& shown, const std::vector<NamedSpot>& names, int depth) {
    for (const NamedSpot& spot : names) {
      if (spot.name == "TEXT" || spot.name == "DATA") {
        if (brought_ && told_.emplace(shown, spot.line).second)
          findings_.Note(shown, spot.line,
                         "$" + spot.name +
                             " again: the message text is brought in once, so here the page gets only the comment "
                             "that marks where the text goes")
              .Is(FindingKind::kTextAgain);
        brought_ = true;
        continue;
      }
      if (!IsFragmentName(spot.name) || depth >= kFragmentDepthLimit || IsOpen(spot.name)) continue;
      auto names_of = graph_.fragment_names.find(spot.name);
      if (names_of == graph_.fragment_names.end()) continue;
      open_.push_back(spot.name);
      Walk(ShownPath(graph_.station, FragmentPath(graph_.station, spot.name)), names_of->second, depth + 1);
      open_.pop_back();
    }
  }

 private:
  bool IsOpen(const std::string& name) const { return std::find(open_.begin(), open_.end(), name) != open_.end(); }

  FragmentGraph& graph_;
  std::set<std::pair<std::string, int>>& told_;
  Findings& findings_;
  std::vector<std::string> open_;
  bool brought_ = false;
};

}  // namespace

std::vector<NamedSpot> NamesIn(const std::string& path, bool* found) {
  std::vector<NamedSpot> spots;
  HostTextFile text = OpenHostText(path);  // as the run reads it
  platform::InputStream& in = text.stream;
  *found = in.is_open();
  if (in.is_open())
    ScanTemplateNames(in, [&](std::string_view name, int line, bool ended_by_dollar) {
      spots.push_back({std::string(name), line, ended_by_dollar});
    });
  return spots;
}

void ReviewTemplates(const Station& station, const SettingsReview& settings, Findings& findings) {
  if (!platform::IsFolder(TemplateFolder(station))) {
    NeedsAttention(findings, ShownPath(station, TemplateFolder(station)), 0,
                   "the template folder is missing: no message is converted",
                   "make the folder " + ShownPath(station, TemplateFolder(station)) + " and put the templates in it")
        .Is(FindingKind::kTemplateFolderMissing);
    return;
  }
  ReviewBlankTemplates(station, settings, findings);
  FragmentGraph graph{station, {}, {}, {}, {}, {}, {}};
  const std::vector<std::string> known = KnownNames(station);
  std::vector<std::pair<std::string, std::vector<NamedSpot>>> templates;
  for (const std::string& path : TemplatePaths(station, settings)) {
    bool found = false;
    std::vector<NamedSpot> names = NamesIn(path, &found);
    if (!found) continue;
    ReviewNames(graph, known, ShownPath(station, path), names, true, findings);
    templates.emplace_back(ShownPath(station, path), std::move(names));
  }
  std::set<std::pair<std::string, int>> told_again;
  for (const auto& [shown, names] : templates) {
    TextAgainWalk walk(graph, told_again, findings);
    walk.Walk(shown, names, 0);
    if (!walk.brought())
      NeedsAttention(findings, shown, 0, kNoTextWhat, kNoTextStep).Is(FindingKind::kNoText);
  }
  // Each fragment's own names, once.
  for (const auto& [name, names] : std::map(graph.fragment_names))
    ReviewNames(graph, known, ShownPath(station, FragmentPath(station, name)), names, false, findings);
  TellLoops(graph, findings);
}

}  // namespace vellumix::check
