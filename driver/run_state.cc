/*
 * Small helpers that the steps of a run share: ending the run, ASCII case folding, cutting and
 * splitting text, and breaking a clock reading into a calendar date. They keep no state of their
 * own; the path helper reads the home folder from the run's state.
 */
#include "driver/run_state.h"

namespace vellumix {

// Thrown, not returned, so that a step at any depth can stop the run; RunVellumix catches it and
// still returns 0.
void EndRun() { throw RunEnds{}; }

const std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::optional<KeyValue> SplitKeyValue(std::string_view piece) {
  piece = UpToNul(piece);
  std::size_t key_end = piece.find_first_of("= ");
  // An empty piece needs its own test, since find_first_of then gives npos, not 0.
  if (key_end == 0 || piece.empty()) return std::nullopt;
  KeyValue split;
  split.key = piece.substr(0, key_end);
  if (key_end != std::string_view::npos) {
    std::size_t value_start = piece.find_first_not_of("= ", key_end);
    if (value_start != std::string_view::npos) {
      split.value = piece.substr(value_start);
      split.value = split.value.substr(0, split.value.find('\n'));
    }
  }
  return split;
}

CalendarTime BreakDownClock(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division rounds toward zero, so -1 gives day 0 and rest -1; the shift makes that day -1 and
  // 86399, which is 23:59:59 on 31 December 1969.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from a day count (Howard Hinnant's algorithm).
  std::int64_t z = days + 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  // Months count from March here, so mp 10 and 11 are January and February of the next year.
  std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

  CalendarTime t;
  t.year = static_cast<int>(year);
  t.month = static_cast<int>(month - 1);
  t.day = static_cast<int>(day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

// Adds no separator: HomeDir must be empty or end in one.
std::string HomePath(const RunState& state, std::string_view relative) {
  std::string path = state.HomeDir;
  path.append(relative);
  return path;
}

}  // namespace vellumix
