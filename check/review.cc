#include "check/review.h"

#include "platform/platform.h"

namespace vellumix::check {

RunState StateForHome(std::string_view home) {
  RunState state;
  state.HomeDir = std::string(home);
  if (!state.HomeDir.empty() && !IsPathSeparator(state.HomeDir.back())) state.HomeDir += '\\';
  return state;
}

std::string ShownPath(const RunState& state, std::string_view path) {
  if (path.starts_with(state.HomeDir)) path.remove_prefix(state.HomeDir.size());
  std::string shown(path);
  for (char& c : shown)
    if (c == '/') c = '\\';
  return shown;
}

std::vector<NumberedPiece> ReadNumberedPieces(platform::InputStream& in, std::size_t limit) {
  std::vector<NumberedPiece> pieces;
  std::string text;
  int line = 1;
  bool at_line_start = true;
  while (in.ReadPiece(text, limit)) {
    pieces.push_back({text, line, !at_line_start});
    at_line_start = !text.empty() && text.back() == '\n';
    if (at_line_start) ++line;
  }
  return pieces;
}

void ReviewStation(std::string_view home, Findings& findings) {
  RunState state = StateForHome(home);
  SettingsReview settings = ReviewSettings(state, findings);
  ReviewTemplates(state, settings, findings);
  ReviewProfile(state, findings);
  ReviewLibraryLogs(state, findings);
  ReviewPublicDir(state, findings);
  ReviewFolders(state, findings);
  ReviewEncoder(findings);
}

}  // namespace vellumix::check
