// Which station vellumix-check reviews. An operator gives HOME as he finds
// it: "." typed in SERVERS\SEND, where the guide installs the check, a
// folder of the mail, or nothing at all (double-clicked). The station is
// the folder that holds them; one note says which was taken.
#include "check/review.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "platform/program_file.h"

namespace vellumix::check {
namespace {

// How far up from a folder inside a station its home may lie:
// mail\send and SERVERS\SEND are two folders deep.
constexpr int kLevelsInside = 2;

// The path from the root, its "." and ".." taken out as the system takes
// them, in the separators it is written with, ending with one.
std::string FullPath(std::string_view path) {
  std::string whole(path);
  if (path.empty() || platform::IsRelativePath(path)) {
    const std::string current = platform::CurrentFolder().value_or(std::string());
    if (current.empty()) return {};
    whole = current + "/" + whole;
  }
  const std::size_t first_separator = whole.find_first_of("\\/");
  const char separator = first_separator == std::string::npos ? '\\' : whole[first_separator];
  // The root: a drive ("C:\"), a share's leading pair, or a separator.
  std::size_t root_end = whole.size() >= 2 && whole[1] == ':' ? 2 : 0;
  const std::size_t root_limit = root_end == 2 ? 3 : 2;
  while (root_end < root_limit && root_end < whole.size() && platform::IsPathSeparator(whole[root_end]))
    ++root_end;
  std::string root = whole.substr(0, root_end);
  for (char& c : root)
    if (platform::IsPathSeparator(c)) c = separator;
  std::vector<std::string_view> kept;
  for (std::string_view name : platform::PathComponents(std::string_view(whole).substr(root_end))) {
    if (name == ".") continue;
    if (name == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(name);
  }
  std::string full = root;
  for (std::string_view name : kept) {
    full += name;
    full += separator;
  }
  return full;
}

// A Corvina home: it holds PERSONAL.TXT, or the folders SERVERS\SEND and
// mail (a station whose PERSONAL.TXT is missing is still one, and the
// review says what it lacks).
bool IsStation(std::string_view folder) {
  const Station station = StationAt(folder);
  return platform::Exists(ProfilePath(station)) ||
         (platform::IsFolder(JournalFolder(station)) && platform::IsFolder(MailWaitingFolder(station)));
}

// The station `folder` lies in, up to kLevelsInside folders above it, with
// the folders between ("SERVERS\SEND"); the folder itself when it is one.
struct StationAround {
  std::string home;
  std::string inside;  // empty for the station itself
};
std::optional<StationAround> StationHolding(std::string_view folder) {
  const std::string full = FullPath(folder);
  if (full.empty()) return std::nullopt;
  std::vector<std::string_view> names = platform::PathComponents(full);
  std::string inside;
  std::string_view above = full;
  for (int level = 0; level <= kLevelsInside; ++level) {
    if (IsStation(above)) return StationAround{std::string(above), inside};
    if (names.empty()) break;
    inside = std::string(names.back()) + (inside.empty() ? "" : "\\" + inside);
    names.pop_back();
    // The path up to the separator before the last name.
    std::string_view trimmed = above.substr(0, above.size() - 1);
    above = trimmed.substr(0, trimmed.find_last_of("\\/") + 1);
    if (above.empty()) break;
  }
  return std::nullopt;
}

}  // namespace

HomeTaken FindStation(std::string_view home) {
  // A station of its own is taken as given, whatever its name; so is a
  // folder that lies in none, which the review then finds wanting.
  if (IsStation(home)) return HomeTaken{std::string(home), {}};
  std::optional<StationAround> around = StationHolding(home);
  if (!around || around->inside.empty()) return HomeTaken{std::string(home), {}};
  return HomeTaken{around->home, "HOME " + std::string(home) + " is the folder " + around->inside +
                                     " of the station " + around->home + ": that station is reviewed"};
}

std::optional<HomeTaken> FindStationWithoutHome() {
  const std::string program = platform::ProgramPath();
  if (!program.empty()) {
    if (std::optional<StationAround> around = StationHolding(platform::PathFolder(program)))
      return HomeTaken{around->home, "no HOME given: the station this program lies in, " + around->home +
                                         ", is reviewed"};
  }
  if (std::optional<StationAround> around = StationHolding("."))
    return HomeTaken{around->home, "no HOME given: the station of the current folder, " + around->home +
                                       ", is reviewed"};
  return std::nullopt;
}

}  // namespace vellumix::check
