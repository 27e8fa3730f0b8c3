/*
 * Derives page values from a message header without changing it.
 */
#include "station/records.h"

#include <algorithm>

namespace vellumix {

std::string_view PageType(const MessageHeader& header) {
  // An empty TYPE must not reach front(); it counts as Personal.
  const bool bulletin = !header.TYPE.empty() && header.TYPE.front() == 'B';
  return bulletin ? "Bulletin" : "Personal";
}

std::string ReversedMid(const MessageHeader& header) {
  std::string mid = header.MID;
  std::reverse(mid.begin(), mid.end());
  return mid;
}

}  // namespace vellumix
