#include "library/library_log.h"

#include <cstdio>
#include <limits>

#include <unordered_map>
#include <unordered_set>

#include "library/library_folders.h"
#include "library/reference_scanner.h"
#include "platform/pending_file.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

// A use raises the count while it is below this; it never goes past it.
constexpr std::int32_t kCountLimit = 999999;

// The logs of a run, indexed by kind.
std::optional<std::size_t> LogIndex(LibraryKind kind) {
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

// A line the log writes holds five words: name, day, month, year, count.
constexpr std::size_t kEntryWords = 5;

bool IsDigits(std::string_view word, std::size_t fewest, std::size_t most) {
  return word.size() >= fewest && word.size() <= most &&
         word.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsMonthName(std::string_view word) {
  for (const char* month : kMonthNames)
    if (word == month) return true;
  return false;
}

// Whether the last four words are a date and a count as the log writes
// them: " 5 Mar 98  17" (a year from 2100 on has three digits: "100").
bool EndsInDateAndCount(const std::vector<std::string_view>& words) {
  const std::size_t day = words.size() - (kEntryWords - 1);
  return IsDigits(words[day], 1, 2) && IsMonthName(words[day + 1]) && IsDigits(words[day + 2], 2, 3) &&
         ReadCount(words[day + 3]).has_value();
}

// What one use tells the operator once its log is put in place, and what
// it tells instead where the log cannot be (nothing where that is empty).
struct UseTold {
  bool changes_station = false;
  std::string text;
  std::string uncounted;
  // The file a plain count is of: a page that uses one file many times is
  // told one count of them all.
  std::string counted = {};
};

// One line of a log held in memory while a page's uses are counted.
struct LogLine {
  std::string text;  // as it is stored, ending with a line feed
  LibraryLogEntry entry;
  bool dropped = false;  // its file has left the library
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
  // The lines of each name, dropped ones left out: a use costs a lookup.
  std::unordered_map<std::string, std::vector<std::size_t>> by_name;
  // Every line left names a file in the library. A use drops the lines of
  // files that have left; within a run a library file only arrives, so one
  // pass serves every later use, unless a line was added for a file whose
  // move failed, or whose name reads back as another's.
  bool pruned = false;
  bool used = false;  // a use was counted, so the log is written out
  // Why a log that is there could not be read: left as it stands.
  platform::SystemError unreadable;
  // The names the page uses, once per use, for the note that they went
  // uncounted.
  std::vector<std::string_view> uses;
  // What the uses tell, held until the log is put in place: until then
  // nothing is counted.
  std::vector<UseTold> told;
};

// The files the upkeep looks at, and the folders they lie in, for one run.
struct LogUpkeep {
  const LibraryRun& run;
  LibraryFolders folders;
};

std::string ShownLog(const LogUpkeep& upkeep, LibraryKind kind) {
  return ShownPath(upkeep.run.station, LibraryLogPath(upkeep.run.station, kind));
}

std::optional<LogLine> MakeLogLine(std::string text) {
  std::optional<LibraryLogEntry> entry = ReadLibraryLogEntry(text);
  if (!entry) return std::nullopt;
  LogLine line;
  line.text = std::move(text);
  line.entry = std::move(*entry);
  return line;
}

void AppendLine(LibraryLog& log, LogLine line) {
  log.by_name[line.entry.name].push_back(log.lines.size());
  log.lines.push_back(std::move(line));
}

// Lines are taken whole, however long: a long name must not split its entry
// into pieces that read back as other entries. A last line without a line
// feed gets one, so that an entry added after it stays a line of its own.
// Lines without a word name no file and are left out.
void ReadLibraryLog(LogUpkeep& upkeep, LibraryLog& log) {
  std::string path = LibraryLogPath(upkeep.run.station, log.kind);
  // A log the operator saved from an editor as UTF-8 or "Unicode" reads as
  // the entries it holds: a mark read as part of the first name would drop
  // that entry and its count. It is written back as ANSI.
  HostTextFile text_file = OpenHostText(path);
  platform::InputStream& in = text_file.stream;
  // Every line of the log is taken and written out again.
  ExplainRead(upkeep.run.explain, {ShownLog(upkeep, log.kind), 0, Taken::kWholeFile});
  if (text_file.misfit) {
    // A name it holds has no ANSI spelling: left as it stands.
    log.condition = LogCondition::kUnusable;
    log.unreadable = platform::RefusedByLayer(path, text_file.misfit->Why());
    return;
  }
  if (!in.is_open()) {
    // A log that is there but cannot be read must not be replaced by a new one.
    log.condition = platform::Exists(path) ? LogCondition::kUnusable : LogCondition::kMissing;
    log.unreadable = in.error();
    return;
  }
  std::string text;
  while (in.ReadPiece(text, std::string::npos)) {
    if (text.back() != '\n') text.push_back('\n');
    if (auto line = MakeLogLine(std::move(text))) AppendLine(log, std::move(*line));
    text = std::string();
  }
  if (in.Failed()) {
    log.lines.clear();
    log.by_name.clear();
    log.condition = LogCondition::kUnusable;
    log.unreadable = in.error();
    return;
  }
  log.condition = LogCondition::kPresent;
}

void Prune(LogUpkeep& upkeep, LibraryLog& log) {
  log.by_name.clear();
  for (std::size_t i = 0; i < log.lines.size(); ++i) {
    LogLine& line = log.lines[i];
    if (line.dropped) continue;
    if (!upkeep.folders.Has(LibraryPath(upkeep.run.station, log.kind, line.entry.name))) {
      line.dropped = true;
      continue;
    }
    log.by_name[line.entry.name].push_back(i);
  }
  log.pruned = true;
}

// The first arrival folder (7decode, then htmstore) that holds `name`: a use
// moves the file from there into its library.
std::optional<std::string> FindArrivedFile(const Station& station, LibraryFolders& folders, std::string_view name) {
  for (const std::string& folder : ArrivalFolders(station)) {
    std::string arrival_path = folder;
    arrival_path += name;
    if (folders.Has(arrival_path)) return arrival_path;
  }
  return std::nullopt;
}

// A link to a file that is nowhere, told where it was written: the line of
// the template or fragment that holds it, or else the message.
void TellMissingLink(const LibraryRun& run, const LibraryReference& reference, const std::string& shown_log) {
  const std::string shown_file = ShownPath(run.station, LibraryPath(run.station, reference.kind, reference.name));
  const std::string what = "links to " + shown_file +
                           ", which is not in the library, 7decode or htmstore: the link shows nothing, and its use "
                           "is not counted in " + shown_log + ". What to do: copy the file to " + shown_file;
  if (std::optional<LinkPlace> place = FindLinkSource(run.station, *run.explain, reference, run.message_links)) {
    run.explain->Attention(place->file, place->line, what + ", or correct the link on this line.")
        .Is(FindingKind::kLinkedFileMissing)
        .Names(shown_file);
    return;
  }
  run.explain->Attention(shown_log, 0, "the page " + what + ", or correct the link in the message.")
      .Is(FindingKind::kLinkedFileMissing)
      .Names(shown_file);
}

// A file used for the first time: from the library, or moved in from the
// first arrival folder that holds it. False when it is nowhere.
bool AddNewEntry(LogUpkeep& upkeep, LibraryLog& log, std::string_view name, const CalendarTime& today) {
  const LibraryRun& run = upkeep.run;
  const std::string library_path = LibraryPath(run.station, log.kind, name);
  const std::string shown_log = ShownLog(upkeep, log.kind);
  const std::string shown_file = ShownPath(run.station, library_path);
  if (upkeep.folders.Has(library_path)) {
    if (run.explain != nullptr) log.told.push_back({false, "", "", shown_file});
  } else {
    std::optional<std::string> arrival_path = FindArrivedFile(run.station, upkeep.folders, name);
    if (!arrival_path) {
      if (run.explain != nullptr) TellMissingLink(run, LibraryReference{std::string(name), log.kind}, shown_log);
      return false;
    }
    if (run.explain != nullptr) {
      // The move is made at once; only its count waits for the log.
      const std::string move = "moves " + ShownPath(run.station, *arrival_path) + " to " + shown_file +
                               " (a report tells the operator)";
      log.told.push_back({true, move + " and counts its first use", move});
    }
    LibraryMove move = run.effects.MoveIntoLibrary(run.station, run.mycall, *arrival_path, library_path);
    upkeep.folders.Note(*arrival_path, move.source_left);
    const bool moved = move.target_present;
    upkeep.folders.Note(library_path, moved);
    // The entry is made whether or not the move succeeded; a file that
    // did not come is dropped again at the next use.
    if (!moved) log.pruned = false;
  }
  if (auto line = MakeLogLine(FormatLibraryLogEntry(name, today, 1))) {
    // A name that does not read back as written (one that ends in what
    // looks like a date and a count) names another file: the next use tests
    // it as a fresh reading of the log would.
    if (line->entry.name != name) log.pruned = false;
    AppendLine(log, std::move(*line));
  }
  return true;
}

void CountUse(LogUpkeep& upkeep, LibraryLog& log, std::string_view name) {
  // A use is dated when it is counted, by a reading of its own: a page with
  // a slow library move may count its later uses a second on.
  CalendarTime today = BreakDownClock(platform::ReadClock());
  if (log.condition == LogCondition::kMissing) {
    log.pruned = true;  // nothing in it yet; a failed move says otherwise
    if (AddNewEntry(upkeep, log, name, today)) {
      log.condition = LogCondition::kPresent;
      log.used = true;
    }
    return;
  }
  if (!log.pruned) Prune(upkeep, log);
  auto found = log.by_name.find(std::string(name));
  if (found == log.by_name.end()) {
    AddNewEntry(upkeep, log, name, today);
  } else {
    // A page may use a file thousands of times: the text is made only
    // where someone reads it.
    if (upkeep.run.explain != nullptr)
      log.told.push_back(
          {false, "", "", ShownPath(upkeep.run.station, LibraryPath(upkeep.run.station, log.kind, name))});
    for (std::size_t i : found->second) {
      LogLine& line = log.lines[i];
      std::int32_t count = line.entry.count.value_or(0);
      if (count < kCountLimit) ++count;
      line.text = FormatLibraryLogEntry(name, today, count);
      line.entry.count = count;
    }
  }
  log.used = true;
}

// "the page's use of htmlib\logo.svg is not counted", each file named once.
std::string UsesNotCounted(const Station& station, const LibraryLog& log) {
  std::vector<std::string> files;
  std::unordered_set<std::string_view> named;
  for (std::string_view name : log.uses)
    if (named.insert(name).second) files.push_back(ShownPath(station, LibraryPath(station, log.kind, name)));
  const bool one = log.uses.size() == 1;
  return std::string("the page's ") + (one ? "use" : "uses") + " of " + NamedInBrief(files) +
         (one ? " is" : " are") + " not counted";
}

// The log is replaced in one step, and only by a temporary file that was
// written completely and put on the disk: a crash or a full disk leaves the
// old log as it was. A first log never replaces one that appeared meanwhile.
// A log left as it stands, unread or unwritten, counts nothing: the record
// tells so with what to do, and the run's end carries it after its outcome.
constexpr std::string_view kCannotBeRead = "cannot be read";

void FinishLibraryLog(LogUpkeep& upkeep, LibraryLog& log, bool first) {
  const LibraryRun& run = upkeep.run;
  const std::string path = LibraryLogPath(run.station, log.kind);
  std::string failure;
  platform::SystemError refusal;
  if (log.condition == LogCondition::kUnusable && !log.uses.empty()) {
    failure = kCannotBeRead;
    refusal = log.unreadable;
  } else if (log.condition == LogCondition::kPresent && log.used) {
    const platform::Status written =
        run.effects.WriteLibraryLog(run.station, path, first, [&](platform::OutputStream& out) {
          for (const LogLine& line : log.lines)
            if (!line.dropped) out.Write(line.text);
        });
    if (!written) {
      failure = "cannot be written";
      refusal = written.error();
    }
  }
  const std::string shown_log = ShownPath(run.station, path);
  std::unordered_map<std::string, std::size_t> uses_of;
  for (const UseTold& use : log.told)
    if (!use.counted.empty()) ++uses_of[use.counted];
  for (const UseTold& use : log.told) {
    std::string text = failure.empty() ? use.text : use.uncounted;
    if (!use.counted.empty() && failure.empty()) {
      // Told once, at its first use.
      const auto each = uses_of.find(use.counted);
      if (each->second == 0) continue;
      text = each->second == 1 ? "counts a use of " + use.counted
                               : "counts " + std::to_string(each->second) + " uses of " + use.counted;
      each->second = 0;
    }
    if (text.empty()) continue;
    if (use.changes_station) {
      ExplainChange(run.explain, shown_log, 0, text);
    } else {
      Explain(run.explain, shown_log, 0, text);
    }
  }
  if (failure.empty()) return;
  std::string what = failure;
  if (!refusal.words.empty()) what += ": " + refusal.words;
  what += ": " + UsesNotCounted(run.station, log);
  ExplainAttention(run.explain, shown_log, 0, what + ". What to do: " + LibraryLogStep(run.station, log.kind) + ".",
                   failure == kCannotBeRead ? FindingKind::kLogUnreadable : FindingKind::kLogNotWritable);
  if (run.afterwards != nullptr) run.afterwards->push_back(LocatedText(shown_log, 0, what));
}

}  // namespace

bool NameStaysInLibrary(std::string_view name) { return platform::StaysBelowFolder(name); }

std::string LibraryLogStep(const Station& station, LibraryKind kind) {
  const std::string path = LibraryLogPath(station, kind);
  const std::string shown = ShownPath(station, path);
  if (platform::IsFolder(path))
    return "move the folder " + shown + " out of the home folder or rename it: the next use makes the log anew";
  return "see that " + shown + " is not marked read-only and not open in another program, then check again";
}

std::optional<LibraryLogEntry> ReadLibraryLogEntry(std::string_view line) {
  line = UpToNul(line);
  std::vector<std::string_view> words = Words(line);
  if (words.empty()) return std::nullopt;
  LibraryLogEntry entry;
  // A name that holds a blank is written whole, its date and count after
  // it: such a line reads back whole, or its file would count from 1 at
  // every use. Every other line is read as the host reads it, its first word
  // the name and its fifth the count, whatever follows.
  if (words.size() > kEntryWords && EndsInDateAndCount(words)) {
    const std::string_view first = words.front();
    const std::string_view last = words[words.size() - kEntryWords];
    entry.name = std::string(first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data()));
    entry.count = ReadCount(words.back());
    return entry;
  }
  entry.name = std::string(words[0]);
  if (words.size() >= kEntryWords) entry.count = ReadCount(words[kEntryWords - 1]);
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

void UpdateLibraryLogs(const LibraryRun& run, const std::vector<LibraryReference>& references) {
  LogUpkeep upkeep{run, LibraryFolders([&](const std::string& path) { run.effects.RemoveLeftover(path); })};
  LibraryLog logs[2];
  logs[0].kind = LibraryKind::kHtmlib;
  logs[1].kind = LibraryKind::kHtmlmid;
  bool first[2] = {false, false};
  for (const LibraryReference& reference : references) {
    std::optional<std::size_t> index = LogIndex(reference.kind);
    if (!index) continue;
    // A name from page text must not reach outside its folders.
    if (!NameStaysInLibrary(reference.name)) {
      Explain(run.explain, ShownLog(upkeep, reference.kind), 0,
              "the link to " + reference.name + " reaches outside the library: passed over");
      continue;
    }
    LibraryLog& log = logs[*index];
    if (log.condition == LogCondition::kNotRead) {
      ReadLibraryLog(upkeep, log);
      first[*index] = log.condition == LogCondition::kMissing;
    }
    log.uses.push_back(reference.name);
    if (log.condition == LogCondition::kUnusable) continue;
    CountUse(upkeep, log, reference.name);
  }
  for (std::size_t i = 0; i < 2; ++i) FinishLibraryLog(upkeep, logs[i], first[i]);
}

void UpdateLibraryLog(const LibraryRun& run, std::string_view name, LibraryKind kind) {
  UpdateLibraryLogs(run, {LibraryReference{std::string(name), kind}});
}

}  // namespace vellumix
