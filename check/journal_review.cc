// The run journal read back: how the runs it holds ended, and the failures
// among the latest, marked while no later run has converted a message.
#include <algorithm>

#include "check/review.h"
#include "platform/stream.h"
#include "station/run_journal.h"

namespace vellumix::check {
namespace {

// How far back the failures are listed.
constexpr std::size_t kListedRuns = 20;

struct JournalRun {
  // The line in the journal file, counted from 1 and over the lines passed over too, so a finding
  // points at the right line and a higher number means a later run.
  int number = 0;
  JournalEntry entry;
};

struct JournalRead {
  std::vector<JournalRun> runs;
  int passed_over = 0;  // lines not of the journal's form
};

// The journal's lines without their line ends; a last line without one is
// taken as it stands.
std::optional<std::vector<std::string>> JournalLines(const Station& station) {
  const std::optional<std::string> journal = ReadJournal(station);
  if (!journal) return std::nullopt;
  std::vector<std::string> lines;
  // A line feed at the very end starts no further line: "a\r\nb\n" gives "a" and "b". An empty
  // line in between is kept as an empty string, so that the numbering holds.
  for (std::size_t at = 0; at < journal->size();) {
    std::size_t end = journal->find('\n', at);
    if (end == std::string::npos) end = journal->size();
    std::string line = journal->substr(at, end - at);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

JournalRead ParseJournal(const std::vector<std::string>& lines) {
  JournalRead journal;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::optional<JournalEntry> entry = ReadJournalLine(lines[i])) {
      journal.runs.push_back({static_cast<int>(i + 1), std::move(*entry)});
    } else {
      ++journal.passed_over;
    }
  }
  return journal;
}

std::string Runs(std::size_t count) { return std::to_string(count) + (count == 1 ? " run" : " runs"); }

void TellCounts(const JournalRead& journal, const std::string& file, Findings& findings) {
  std::size_t converted = 0, announced = 0, failed = 0;
  for (const JournalRun& run : journal.runs) {
    if (run.entry.outcome == Outcome::kConverted) ++converted;
    if (run.entry.outcome == Outcome::kAnnounced) ++announced;
    if (IsFailure(run.entry.outcome)) ++failed;
  }
  // Whatever is neither converted nor announced, failures included: 10 runs with 6 converted and 1
  // announced leave 3, and the failed count is told as a part of these.
  const std::size_t as_it_came = journal.runs.size() - converted - announced;
  findings.Note(file, 0,
                "the journal holds " + Runs(journal.runs.size()) + ": " + std::to_string(converted) +
                    " converted, " + std::to_string(announced) + " announced, " + std::to_string(as_it_came) +
                    " left the message as it came (" + std::to_string(failed) + " of them failed)");
  if (journal.passed_over > 0)
    findings.Note(file, 0,
                  std::to_string(journal.passed_over) +
                      (journal.passed_over == 1 ? " line is" : " lines are") +
                      " not of the journal's form and passed over");
}

// A failure needs the operator while no run after it has converted: once
// one has, the station works again.
// The run's end as the journal keeps it: "file: detail", the file left
// off where there was none.
RunEnd EndOfRun(const JournalEntry& entry) {
  // Cuts at the first ": " only: "mail\x: cannot be made: disk full" gives the file "mail\x",
  // while the detail keeps the whole reason. NextStepAfter puts that file into some of its steps.
  const std::size_t cut = entry.reason.find(": ");
  return RunEnd{entry.outcome, cut == std::string::npos ? std::string() : entry.reason.substr(0, cut), 0,
                entry.reason, entry.cause};
}

void TellFailures(const Station& station, const JournalRead& journal, const std::string& file, Findings& findings) {
  const auto& runs = journal.runs;
  auto last_conversion = std::find_if(runs.rbegin(), runs.rend(),
                                      [](const JournalRun& run) { return run.entry.outcome == Outcome::kConverted; });
  // The conversion is looked for among all runs, not just the listed ones. Lines count from 1, so
  // 0 where nothing was converted marks every listed failure.
  const int converted_at = last_conversion == runs.rend() ? 0 : last_conversion->number;
  // The size is unsigned, so it is compared before the subtraction: 25 runs start at index 5, 12
  // runs at 0 instead of wrapping round. Runs of every outcome count towards the 20, so fewer
  // failures may be listed.
  const std::size_t first = runs.size() > kListedRuns ? runs.size() - kListedRuns : 0;
  for (std::size_t i = first; i < runs.size(); ++i) {
    const JournalRun& run = runs[i];
    if (!IsFailure(run.entry.outcome)) continue;
    std::string text = run.entry.message + " at " + run.entry.when + ": " +
                       std::string(OutcomeName(run.entry.outcome)) + ": " + run.entry.reason;
    if (run.number > converted_at) {
      NeedsAttention(findings, file, run.number, text, NextStepAfter(station, EndOfRun(run.entry)));
    } else {
      findings.Note(file, run.number, text + " (a later run converted a message: the station works again)");
    }
  }
}

}  // namespace

void ReviewJournal(const Station& station, Findings& findings) {
  const std::string file = ShownPath(station, JournalPath(station));
  std::optional<std::vector<std::string>> lines = JournalLines(station);
  if (!lines) {
    findings.Note(file, 0,
                  JournalWanted(station) ? "no journal yet: each run adds a line here (LOG=NO in [SETUP] turns "
                                           "it off)"
                                         : "no journal: LOG=NO in [SETUP] turns it off");
    return;
  }
  // Turning the journal off leaves the lines already there, so they are still counted and reviewed
  // below.
  if (!JournalWanted(station)) findings.Note(file, 0, "LOG=NO in [SETUP]: runs add no more lines");
  const JournalRead journal = ParseJournal(*lines);
  TellCounts(journal, file, findings);
  TellFailures(station, journal, file, findings);
}

std::optional<std::string> JournalTail(const Station& station, std::size_t count) {
  std::optional<std::vector<std::string>> lines = JournalLines(station);
  if (!lines) return std::nullopt;
  std::string tail;
  // A count above the number of lines takes them all; a count of 0 gives an empty text, not
  // nullopt.
  const std::size_t first = lines->size() > count ? lines->size() - count : 0;
  for (std::size_t i = first; i < lines->size(); ++i) tail += (*lines)[i] + "\n";
  return tail;
}

}  // namespace vellumix::check
