// The templates and the fragments they bring in, read with the name rule of
// CopyTemplateText.
#include <algorithm>
#include <map>
#include <set>

#include "check/review.h"
#include "page/template_copy.h"
#include "platform/platform.h"
#include "station/host_text.h"

namespace vellumix::check {
namespace {

// Deeper than the run goes: a nesting found this deep is past the limit.
constexpr int kBeyondLimit = kFragmentDepthLimit + 1;

struct NamedSpot {
  std::string name;
  int line = 0;
};

// The fragments of a station, each read once.
struct FragmentGraph {
  const Station& station;
  std::map<std::string, std::vector<NamedSpot>> fragment_names;  // by fragment name
  std::map<std::string, int> depth;                                // levels it opens, capped
  std::set<std::string> open;                                      // on the current walk
  std::map<std::string, std::string> deepest;                      // the name that goes deepest
};

std::vector<NamedSpot> NamesIn(const std::string& path, bool* found) {
  std::vector<NamedSpot> spots;
  HostTextFile text = OpenHostText(path);  // as the run reads it
  platform::InputStream& in = text.stream;
  *found = in.is_open();
  if (in.is_open())
    ScanTemplateNames(in, [&](std::string_view name, int line) { spots.push_back({std::string(name), line}); });
  return spots;
}

bool IsFragmentName(std::string_view name) { return !name.empty() && !IsVariable(name); }

// How many fragment levels `name` opens, capped past the run's limit; a
// fragment that brings itself in again goes past it.
int FragmentDepth(FragmentGraph& graph, const std::string& name) {
  if (auto known = graph.depth.find(name); known != graph.depth.end()) return known->second;
  if (graph.open.contains(name)) return kBeyondLimit;
  bool found = false;
  std::vector<NamedSpot> names = NamesIn(FragmentPath(graph.station, name), &found);
  if (!found) return 0;
  graph.fragment_names[name] = names;
  graph.open.insert(name);
  int deepest = 0;
  for (const NamedSpot& spot : names) {
    if (!IsFragmentName(spot.name)) continue;
    int d = FragmentDepth(graph, spot.name);
    if (d > deepest) {
      deepest = d;
      graph.deepest[name] = spot.name;
    }
  }
  graph.open.erase(name);
  int depth = std::min(deepest + 1, kBeyondLimit);
  graph.depth[name] = depth;
  return depth;
}

// "$A -> $B -> $A ...": the path to the deepest level, a few steps of it.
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

// The names of one template or fragment; the nesting is told once, at the
// template.
void ReviewNames(FragmentGraph& graph, const std::string& shown, const std::vector<NamedSpot>& names,
                 bool is_template, Findings& findings) {
  std::set<std::string> reported;
  int deepest = 0;
  std::string deepest_name;
  for (const NamedSpot& spot : names) {
    if (spot.name.empty()) {
      findings.Attention(shown, spot.line,
                         "a $ not followed by a name in capitals or digits is left out of the page");
      continue;
    }
    if (!IsFragmentName(spot.name)) continue;
    int d = FragmentDepth(graph, spot.name);
    if (d == 0 && reported.insert(spot.name).second)
      findings.Attention(shown, spot.line,
                         "$" + spot.name + " names no fragment (" +
                             ShownPath(graph.station, FragmentPath(graph.station, spot.name)) +
                             " does not exist): it expands to nothing");
    if (d > deepest) {
      deepest = d;
      deepest_name = spot.name;
    }
  }
  if (is_template && deepest > kFragmentDepthLimit)
    findings.Attention(shown, 0,
                       "fragments nest beyond the limit of " + std::to_string(kFragmentDepthLimit) + " (" +
                           DeepestChain(graph, deepest_name) + "): names past it expand to nothing");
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
    findings.Attention(shown_folder, 0,
                       "none of the 60 blank templates blank00.htm to blank59.htm exists: a message "
                       "without a TEMPLATE key is never converted");
    return;
  }
  findings.Note(shown_folder, 0,
                std::to_string(count) + " of the 60 blank templates blank00.htm to blank59.htm exist: " + present);
}

}  // namespace

void ReviewTemplates(const Station& station, const SettingsReview& settings, Findings& findings) {
  if (!platform::IsFolder(TemplateFolder(station))) {
    findings.Attention(ShownPath(station, TemplateFolder(station)), 0, "the template folder is missing: no message is converted");
    return;
  }
  ReviewBlankTemplates(station, settings, findings);
  FragmentGraph graph{station, {}, {}, {}, {}};
  for (const std::string& path : TemplatePaths(station, settings)) {
    bool found = false;
    std::vector<NamedSpot> names = NamesIn(path, &found);
    if (found) ReviewNames(graph, ShownPath(station, path), names, true, findings);
  }
  // Each fragment's own names, once.
  for (const auto& [name, names] : std::map(graph.fragment_names))
    ReviewNames(graph, ShownPath(station, FragmentPath(station, name)), names, false, findings);
}

}  // namespace vellumix::check
