#include "library/library_log.h"

#include <cstdio>
#include <limits>

#include "library/relocation.h"
#include "platform/platform.h"
#include "platform/stream.h"

namespace vellumix {
namespace {

// A use raises the count while it is below this; it never goes past it.
constexpr std::int32_t kCountLimit = 999999;

struct LibraryPlace {
  std::string_view folder;  // under HomeDir
  std::string_view log;     // in HomeDir itself
  std::string_view temp;
};

// Indexed by LibraryKind - 1. The sound library's log is htmwave, not htmlmid.
constexpr LibraryPlace kPlaces[] = {
    {"htmlib", "htmlib.log", "htmlib.tmp"},
    {"htmlmid", "htmwave.log", "htmwave.tmp"},
};

// Where files wait for their first use, searched in this order.
constexpr std::string_view kArrivalFolders[] = {"7decode\\", "htmstore\\"};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::optional<std::size_t> PlaceIndex(LibraryKind kind) {
  switch (kind) {
    case LibraryKind::kHtmlib:
      return 0;
    case LibraryKind::kHtmlmid:
      return 1;
  }
  return std::nullopt;
}

// The number a "%ld" conversion takes from the start of `word`; values past
// the 32-bit range stop at its ends, as the host's conversion does.
std::optional<std::int32_t> ReadCount(std::string_view word) {
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  if (i == word.size() || word[i] < '0' || word[i] > '9') return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10 + (word[i] - '0');
    if (value > -kMin) value = -kMin;  // saturated; more digits change nothing
  }
  if (negative) value = -value;
  if (value > kMax) value = kMax;
  return static_cast<std::int32_t>(value);
}

// The year as the log writes it: years since 1900, less 100 above 99.
int YearOfCentury(int year) {
  int since_1900 = year - 1900;
  return since_1900 > 99 ? since_1900 - 100 : since_1900;
}

// One line of a log held in memory while a page's uses are counted.
struct LogLine {
  std::string text;  // as it is stored, ending with a line feed
  LibraryLogEntry entry;
  // Whether the entry's file is in the library, as found when the run's
  // forgetting stood at `mark`; the run forgets what a relocation touches.
  bool checked = false;
  bool present = false;
  std::size_t mark = 0;
  std::string folded_path;
};

enum class LogCondition {
  kNotRead,
  kMissing,   // no log yet: one is made when a used file is found
  kPresent,
  kUnusable,  // there but unreadable: left alone for this run
};

struct LibraryLog {
  LibraryKind kind = LibraryKind::kHtmlib;
  LogCondition condition = LogCondition::kNotRead;
  std::vector<LogLine> lines;
  bool used = false;  // a use was counted, so the log is written out
};

std::string LibraryPath(const RunState& state, LibraryKind kind, std::string_view name) {
  std::string path = HomePath(state, kPlaces[*PlaceIndex(kind)].folder);
  path += '\\';
  path += name;
  return path;
}

std::optional<LogLine> MakeLogLine(std::string text) {
  std::optional<LibraryLogEntry> entry = ReadLibraryLogEntry(text);
  if (!entry) return std::nullopt;
  LogLine line;
  line.text = std::move(text);
  line.entry = std::move(*entry);
  return line;
}

// Lines are taken whole, however long: a long name must not split its entry
// into pieces that read back as other entries. A last line without a line
// feed gets one, so that an entry added after it stays a line of its own.
// Lines without a word name no file and are left out.
void ReadLibraryLog(RunState& state, LibraryLog& log) {
  const LibraryPlace& place = kPlaces[*PlaceIndex(log.kind)];
  std::string path = HomePath(state, place.log);
  platform::InputStream in = platform::InputStream::Open(path);
  if (!in.is_open()) {
    // A log that is there but cannot be read must not be replaced by a new one.
    log.condition = platform::Exists(path) ? LogCondition::kUnusable : LogCondition::kMissing;
    return;
  }
  std::string text;
  for (int c = in.Get(); c != platform::InputStream::kEnd; c = in.Get()) {
    text.push_back(static_cast<char>(c));
    if (c != '\n') continue;
    if (auto line = MakeLogLine(std::move(text))) log.lines.push_back(std::move(*line));
    text.clear();
  }
  if (in.Failed()) {
    log.lines.clear();
    log.condition = LogCondition::kUnusable;
    return;
  }
  if (!text.empty()) {
    text.push_back('\n');
    if (auto line = MakeLogLine(std::move(text))) log.lines.push_back(std::move(*line));
  }
  log.condition = LogCondition::kPresent;
}

// `mark` is the run's forgetting mark, the same for a whole pass over the log.
bool EntryFileIsPresent(RunState& state, LibraryKind kind, LogLine& line, std::size_t mark) {
  if (line.checked && line.mark == mark) return line.present;
  if (!line.checked || ForgottenSince(state, line.folded_path, line.mark)) {
    std::string path = LibraryPath(state, kind, line.entry.name);
    line.folded_path = FoldedPath(path);
    line.present = LibraryFileExists(state, path);
    line.checked = true;
  }
  line.mark = mark;
  return line.present;
}

void AppendEntry(LibraryLog& log, std::string_view name, const CalendarTime& today) {
  if (auto line = MakeLogLine(FormatLibraryLogEntry(name, today, 1))) log.lines.push_back(std::move(*line));
}

// A file used for the first time: from the library, or moved in from the
// first arrival folder that holds it. False when it is nowhere.
bool AddNewEntry(RunState& state, LibraryLog& log, std::string_view name, const CalendarTime& today) {
  std::string library_path = LibraryPath(state, log.kind, name);
  if (!LibraryFileExists(state, library_path)) {
    bool arrived = false;
    for (std::string_view folder : kArrivalFolders) {
      std::string arrival_path = HomePath(state, folder);
      arrival_path += name;
      if (LibraryFileExists(state, arrival_path)) {
        // The entry is made whether or not the move succeeds; a file that
        // did not come is dropped again at the next use.
        RelocateLibraryFile(state, arrival_path, library_path);
        arrived = true;
        break;
      }
    }
    if (!arrived) return false;
  }
  AppendEntry(log, name, today);
  return true;
}

void CountUse(RunState& state, LibraryLog& log, std::string_view name) {
  CalendarTime today = BreakDownClock(platform::ReadClock());
  if (log.condition == LogCondition::kMissing) {
    if (AddNewEntry(state, log, name, today)) {
      log.condition = LogCondition::kPresent;
      log.used = true;
    }
    return;
  }
  bool found = false;
  std::size_t kept = 0;
  const std::size_t mark = ForgettingMark(state);
  for (LogLine& line : log.lines) {
    if (!EntryFileIsPresent(state, log.kind, line, mark)) continue;  // the file has left the library
    if (line.entry.name == name) {
      found = true;
      std::int32_t count = line.entry.count.value_or(0);
      if (count < kCountLimit) ++count;
      if (auto updated = MakeLogLine(FormatLibraryLogEntry(name, today, count))) {
        // The same name, so the same file: what is known of it still holds.
        line.text = std::move(updated->text);
        line.entry = std::move(updated->entry);
      }
    }
    if (&log.lines[kept] != &line) log.lines[kept] = std::move(line);
    ++kept;
  }
  log.lines.resize(kept);
  if (!found) AddNewEntry(state, log, name, today);
  log.used = true;
}

// The log is replaced in one step, and only by a temporary file that was
// written completely: a crash or a full disk leaves the old log as it was.
void WriteLibraryLog(RunState& state, const LibraryLog& log) {
  if (log.condition != LogCondition::kPresent || !log.used) return;
  const LibraryPlace& place = kPlaces[*PlaceIndex(log.kind)];
  std::string temp = HomePath(state, place.temp);
  {
    platform::OutputStream out = platform::OutputStream::Create(temp);
    if (!out.is_open()) return;
    for (const LogLine& line : log.lines) out.Write(line.text);
    if (!out.Close()) {
      platform::DeleteFile(temp);
      return;
    }
  }
  if (!platform::ReplaceFile(temp, HomePath(state, place.log))) platform::DeleteFile(temp);
}

}  // namespace

bool NameStaysInLibrary(std::string_view name) {
  if (name.empty() || IsPathSeparator(name.front())) return false;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
  if (name.find('\n') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsPathSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<LibraryLogEntry> ReadLibraryLogEntry(std::string_view line) {
  line = UpToNul(line);
  std::string_view words[5];
  std::size_t count = 0;
  std::size_t i = 0;
  while (count < 5) {
    while (i < line.size() && IsWhiteSpace(line[i])) ++i;
    if (i == line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !IsWhiteSpace(line[i])) ++i;
    words[count++] = line.substr(start, i - start);
  }
  if (count == 0) return std::nullopt;
  LibraryLogEntry entry;
  entry.name = std::string(words[0]);
  if (count == 5) entry.count = ReadCount(words[4]);
  return entry;
}

std::string FormatLibraryLogEntry(std::string_view name, const CalendarTime& date, std::int32_t count) {
  // The host's log line; a name longer than 12 characters moves the rest right.
  static constexpr char kFormat[] = "%-12s  %2d %s %02d  %ld\n";
  std::string name_text(name);
  const char* month = kMonthNames[static_cast<std::size_t>(date.month)];
  int year = YearOfCentury(date.year);
  long value = count;
  int size = std::snprintf(nullptr, 0, kFormat, name_text.c_str(), date.day, month, year, value);
  if (size < 0) return {};
  std::string line(static_cast<std::size_t>(size), '\0');
  std::snprintf(line.data(), line.size() + 1, kFormat, name_text.c_str(), date.day, month, year, value);
  return line;
}

void UpdateLibraryLogs(RunState& state, const std::vector<LibraryReference>& references) {
  LibraryLog logs[2];
  logs[0].kind = LibraryKind::kHtmlib;
  logs[1].kind = LibraryKind::kHtmlmid;
  for (const LibraryReference& reference : references) {
    std::optional<std::size_t> index = PlaceIndex(reference.kind);
    // A name from page text must not reach outside its folders.
    if (!index || !NameStaysInLibrary(reference.name)) continue;
    LibraryLog& log = logs[*index];
    if (log.condition == LogCondition::kNotRead) ReadLibraryLog(state, log);
    if (log.condition == LogCondition::kUnusable) continue;
    CountUse(state, log, reference.name);
  }
  for (const LibraryLog& log : logs) WriteLibraryLog(state, log);
}

void UpdateLibraryLog(RunState& state, std::string_view name, LibraryKind kind) {
  UpdateLibraryLogs(state, {LibraryReference{std::string(name), kind}});
}

}  // namespace vellumix
