// A HOME that is a folder inside a Corvina home (its settings folder, its
// mail folder) rather than the home itself: every file would be missing,
// and the one thing worth saying is which folder to give instead.
#include <optional>

#include "check/review.h"
#include "platform/host_names.h"
#include "platform/platform.h"

namespace vellumix::check {
namespace {

struct InnerFolder {
  std::string_view parent;  // the folder above it, "" for any
  std::string_view name;
  int depth;                // folders between it and the home, itself included
  std::string_view what;
};

constexpr InnerFolder kInnerFolders[] = {
    {"servers", "send", 2, "the settings folder"},
    {"", "servers", 1, "the servers folder"},
    {"mail", "send", 2, "the folder of outgoing mail"},
    {"mail", "receive", 2, "the folder of mail for the operator"},
    {"", "mail", 1, "the mail folder"},
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path without its separators at the end, cut into the folder above
// and its last name.
struct PathEnd {
  std::string_view above;  // with its separator
  std::string_view name;
};
PathEnd CutLastName(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) return {"", path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

bool IsCorvinaHome(std::string_view folder) {
  return platform::Exists(ProfilePath(StationAt(folder)));
}

}  // namespace

bool ReviewHomeFolder(std::string_view home, Findings& findings) {
  // A home of its own is taken as given, whatever its name.
  if (IsCorvinaHome(home)) return true;
  const PathEnd last = CutLastName(home);
  const PathEnd second = CutLastName(last.above);
  for (const InnerFolder& inner : kInnerFolders) {
    if (!platform::EqualIgnoringCase(last.name, inner.name)) continue;
    if (!inner.parent.empty() && !platform::EqualIgnoringCase(second.name, inner.parent)) continue;
    const std::string_view above = inner.depth == 2 ? second.above : last.above;
    if (!IsCorvinaHome(above)) continue;
    const std::string shown = above.empty() ? std::string(".") : std::string(above);
    NeedsAttention(findings, home, 0, "is " + std::string(inner.what) + " of a station, not Corvina's home folder",
                   "give " + shown + " as HOME (the folder that holds PERSONAL.TXT)");
    return false;
  }
  return true;
}

}  // namespace vellumix::check
