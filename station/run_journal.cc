#include "station/run_journal.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "platform/character_marks.h"
#include "platform/host_names.h"
#include "platform/pending_file.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "station/host_text.h"
#include "station/settings_file.h"

namespace vellumix {
namespace {

constexpr std::string_view kFieldGap = "  ";
// Opens each part of a line that tells what went wrong after the outcome.
constexpr std::string_view kAfterwards = "; but ";
constexpr std::string_view kLineEnd = "\r\n";
// "2026-12-17 08:29:42"
constexpr std::size_t kWhenSize = 19;
constexpr std::string_view kWhenForm = "0000-00-00 00:00:00";

// The journal is read as the station's other files are, in Windows-1252:
// a byte that has no character there, or would move the cursor, or would
// end the line early, is shown as "?".
bool IsShownAsIs(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

std::string Shown(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (!IsShownAsIs(static_cast<unsigned char>(c))) c = '?';
  return out;
}

std::string When(std::int64_t clock_reading) {
  CalendarTime t = BreakDownClock(clock_reading);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month + 1, t.day, t.hour, t.minute,
                t.second);
  return text;
}

bool IsWhen(std::string_view text) {
  if (text.size() != kWhenForm.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kWhenForm[i] == '0' ? !digit : text[i] != kWhenForm[i]) return false;
  }
  return true;
}

// The outcome whose name comes first in `rest` as "  NAME: ", and where.
struct NamedOutcome {
  Outcome outcome;
  std::size_t at;
};
std::optional<NamedOutcome> FindOutcome(std::string_view rest) {
  std::optional<NamedOutcome> first;
  for (int i = 0; i <= static_cast<int>(Outcome::kUnexpected); ++i) {
    const Outcome outcome = static_cast<Outcome>(i);
    const std::string mark = std::string(kFieldGap) + std::string(OutcomeName(outcome)) + ": ";
    const std::size_t at = rest.find(mark);
    if (at != std::string_view::npos && (!first || at < first->at)) first = NamedOutcome{outcome, at};
  }
  return first;
}

// Whether `words` open one of the reason's parts after a ": ": a cause's
// words open the run's detail, which follows its file (every end with a
// cause names one) and line.
bool OpensAPart(std::string_view reason, std::string_view words) {
  return reason.find(": " + std::string(words)) != std::string_view::npos;
}

// The cause whose words (the run's own, CauseWords) open a part of the
// reason, the longest where several do ("missing or unreadable" before
// "missing").
EndCause CauseInReason(std::string_view reason) {
  EndCause found = EndCause::kNone;
  std::size_t longest = 0;
  for (int i = 0; i <= static_cast<int>(kLastEndCause); ++i) {
    const EndCause cause = static_cast<EndCause>(i);
    const std::string_view words = CauseWords(cause);
    if (words.size() > longest && OpensAPart(reason, words)) {
      found = cause;
      longest = words.size();
    }
  }
  return found;
}

// Busy runs go on appending while the journal is trimmed (they need no
// lock): what they added after it was read goes along into the new file.
void TrimJournal(const Station& station) {
  const std::string path = JournalPath(station);
  const std::optional<std::string> old = ReadJournal(station);
  if (!old || old->size() <= kJournalLimit) return;
  platform::PendingFile trimmed = platform::PendingFile::CreateIn(JournalFolder(station), platform::Mode::kBinary);
  if (!trimmed.is_open()) return;
  trimmed.out().Write(NewestLines(*old, kJournalKept));
  const std::optional<std::string> now = ReadJournal(station);
  if (!now) return;
  if (now->size() > old->size() && now->starts_with(*old)) trimmed.out().Write(std::string_view(*now).substr(old->size()));
  trimmed.CommitInPlaceOf(path);
}

}  // namespace

std::optional<std::string> ReadJournal(const Station& station) {
  platform::InputStream in = platform::InputStream::Open(JournalPath(station), platform::Mode::kBinary);
  if (!in.is_open()) return std::nullopt;
  std::string whole;
  std::string piece;
  while (in.ReadPiece(piece, platform::kReadBufferSize)) whole += piece;
  if (in.Failed()) return std::nullopt;
  return whole;
}

std::string JournalLine(std::int64_t clock_reading, std::string_view message_path, const RunEnd& end) {
  std::string_view name = platform::LastPathElement(message_path);
  std::string line = When(clock_reading);
  line += kFieldGap;
  line += name.empty() ? std::string("?") : Shown(name);
  line += kFieldGap;
  line += OutcomeName(end.outcome);
  line += ": ";
  // A character the station's text has no byte for, by its code.
  line += Shown(platform::WithCodesAlone(LocatedText(end.file, end.line, end.detail)));
  for (const std::string& afterwards : end.afterwards) {
    line += kAfterwards;
    line += Shown(platform::WithCodesAlone(afterwards));
  }
  line += kLineEnd;
  return line;
}

std::optional<JournalEntry> ReadJournalLine(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.size() < kWhenSize + kFieldGap.size() || !IsWhen(line.substr(0, kWhenSize)) ||
      line.substr(kWhenSize, kFieldGap.size()) != kFieldGap)
    return std::nullopt;
  std::string_view rest = line.substr(kWhenSize + kFieldGap.size());
  std::optional<NamedOutcome> found = FindOutcome(rest);
  if (!found) return std::nullopt;
  JournalEntry entry;
  entry.when = std::string(line.substr(0, kWhenSize));
  entry.message = std::string(rest.substr(0, found->at));
  entry.outcome = found->outcome;
  const std::size_t reason = found->at + kFieldGap.size() + OutcomeName(found->outcome).size() + 2;
  std::string_view told = rest.substr(reason);
  std::size_t cut = told.find(kAfterwards);
  entry.reason = std::string(told.substr(0, cut));
  while (cut != std::string_view::npos) {
    told.remove_prefix(cut + kAfterwards.size());
    cut = told.find(kAfterwards);
    entry.afterwards.emplace_back(told.substr(0, cut));
  }
  entry.cause = CauseInReason(entry.reason);
  entry.about = AboutInReason(entry.cause, entry.reason);
  return entry;
}

bool JournalWanted(const Station& station) {
  HostTextFile text = OpenHostText(SettingsPath(station));
  platform::InputStream& file = text.stream;
  if (!file.is_open()) return true;
  JournalSwitch journal;
  std::string piece;
  while (file.ReadPiece(piece, kPieceLimit)) journal.Apply(ClassifySettingsLine(piece));
  return journal.wanted;
}

std::string_view NewestLines(std::string_view journal, std::size_t kept) {
  if (journal.size() <= kept) return journal;
  // The first line that starts within the last `kept` bytes.
  const std::size_t end_before = journal.find('\n', journal.size() - kept - 1);
  if (end_before == std::string_view::npos) return {};
  return journal.substr(end_before + 1);
}

void RecordRun(const Station& station, std::string_view message_path, std::int64_t clock_reading,
               bool holds_station, const RunEnd& end, std::optional<bool> journal_wanted) {
  try {
    if (!journal_wanted) journal_wanted = JournalWanted(station);
    if (!*journal_wanted) return;
    const std::int64_t clock = clock_reading != 0 ? clock_reading : platform::ReadClock();
    const std::optional<std::uint64_t> size =
        platform::AppendWhole(JournalPath(station), JournalLine(clock, message_path, end));
    if (size && *size > kJournalLimit && holds_station) TrimJournal(station);
  } catch (const std::exception&) {
    // Out of memory: the run's work is done; only its line is lost.
  }
}

}  // namespace vellumix
