#include "run/run_state.h"

namespace vellumix {

void EndRun() { throw RunEnds{}; }

std::string HomePath(const RunState& state, std::string_view relative) {
  std::string path = state.HomeDir;
  path.append(relative);
  return path;
}

}  // namespace vellumix
