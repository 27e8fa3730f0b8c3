/*
 * Classifies a message by its header's TYPE and spells its MID backwards.
 */
#include "run/run_state.h"

#include <algorithm>

namespace vellumix {

// An empty TYPE counts as personal; testing it first keeps front() valid.
bool IsBulletin(const MessageHeader& header) { return !header.TYPE.empty() && header.TYPE.front() == 'B'; }

std::string_view PageType(const MessageHeader& header) { return IsBulletin(header) ? "Bulletin" : "Personal"; }

std::string ReversedMid(const MessageHeader& header) {
  std::string mid = header.MID;
  std::reverse(mid.begin(), mid.end());
  return mid;
}

}  // namespace vellumix
