// Library log lines read back, and the stored line format read back to the
// name and count it was written with. The first part of the input is a log
// line; the second, when present, a name with its count and date: every
// name a page may hand on, blanks inside it too, reads back as written.
#include <cstdint>
#include <cstring>

#include "library/library_log.h"
#include "tests/fuzz/fuzz_support.h"

namespace vellumix::fuzz {
namespace {

constexpr std::string_view kBlanks(" \t\n\v\f\r", 6);

// A name read back is a run of the line's words as they stand: it neither
// starts nor ends with a blank, and holds no NUL.
void CheckReadBack(std::string_view line) {
  std::optional<LibraryLogEntry> entry = ReadLibraryLogEntry(line);
  if (!entry) return;
  FUZZ_CHECK(!entry->name.empty());
  FUZZ_CHECK(Contains(line, entry->name));
  FUZZ_CHECK(kBlanks.find(entry->name.front()) == std::string_view::npos);
  FUZZ_CHECK(kBlanks.find(entry->name.back()) == std::string_view::npos);
  FUZZ_CHECK(entry->name.find('\0') == std::string::npos);
}

// A name the log can hold: one line without a NUL, blanks inside it only.
bool IsLogName(std::string_view name) {
  return !name.empty() && name.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos &&
         kBlanks.find(name.front()) == std::string_view::npos && kBlanks.find(name.back()) == std::string_view::npos;
}

void CheckRoundTrip(std::string_view part) {
  if (part.size() < 8) return;
  std::int32_t count;
  std::memcpy(&count, part.data(), sizeof count);
  std::int64_t clock;
  std::memcpy(&clock, part.data() + 4, 4);
  clock = static_cast<std::uint32_t>(clock);  // any date the 32-bit clock reaches
  std::string_view name = part.substr(8);
  std::string line = FormatLibraryLogEntry(name, BreakDownClock(clock), count);
  FUZZ_CHECK(!line.empty() && line.back() == '\n');
  if (!IsLogName(name)) return;
  std::optional<LibraryLogEntry> entry = ReadLibraryLogEntry(line);
  FUZZ_CHECK(entry.has_value());
  FUZZ_CHECK(entry->name == name);
  FUZZ_CHECK(entry->count == count);
}

}  // namespace
}  // namespace vellumix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix::fuzz;
  std::vector<std::string_view> parts = SplitParts(AsText(data, size), 2);
  CheckReadBack(parts[0]);
  if (parts.size() > 1) CheckRoundTrip(parts[1]);
  return 0;
}
