// The run journal read back: how the runs it holds ended, and each failure
// among the latest, marked while its cause stands in the station as it is
// now. The journal is history; the station is judged as it is, so a
// failure since mended is a note, whether later runs left lines or not.
#include <algorithm>

#include "check/review.h"
#include "library/library_log.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "station/host_text.h"
#include "station/run_journal.h"

namespace vellumix::check {
namespace {

// How far back the review lists failures.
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

void TellPassedOver(const JournalRead& journal, const std::string& file, Findings& findings) {
  if (journal.passed_over > 0)
    findings.Note(file, 0,
                  std::to_string(journal.passed_over) +
                      (journal.passed_over == 1 ? " line is" : " lines are") +
                      " not of the journal's form and passed over");
}

void TellCounts(const JournalRead& journal, const std::string& file, Findings& findings) {
  std::size_t converted = 0, announced = 0, failed = 0;
  for (const JournalRun& run : journal.runs) {
    if (run.entry.outcome == Outcome::kConverted) ++converted;
    if (run.entry.outcome == Outcome::kAnnounced) ++announced;
    if (IsFailure(run.entry.outcome)) ++failed;
  }
  const std::size_t as_it_came = journal.runs.size() - converted - announced;
  findings.Note(file, 0,
                "the journal holds " + Runs(journal.runs.size()) + ": " + std::to_string(converted) +
                    " converted, " + std::to_string(announced) + " announced, " + std::to_string(as_it_came) +
                    " left the message as it came (" + std::to_string(failed) + " of them failed)");
  TellPassedOver(journal, file, findings);
}

bool IsLineNumber(std::string_view text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The run's end as the journal keeps it: "file:line: detail", as
// LocatedText wrote it; the file left off where there was none.
RunEnd EndOfRun(const JournalEntry& entry) {
  RunEnd end{entry.outcome, "", 0, entry.reason, entry.cause};
  end.about = entry.about;
  const std::size_t cut = entry.reason.find(": ");
  if (cut == std::string::npos) return end;
  end.file = entry.reason.substr(0, cut);
  const std::size_t colon = end.file.rfind(':');
  if (colon != std::string::npos && IsLineNumber(std::string_view(end.file).substr(colon + 1))) {
    end.line = std::stoi(end.file.substr(colon + 1));
    end.file.resize(colon);
  }
  return end;
}

// Where a failure's cause stands now.
enum class Standing {
  kStands,  // the station still holds it: the operator's business
  kMended,  // the station no longer holds it
  kPassed,  // it could not last (another run held the station)
  kUnseen,  // it lies outside what the station shows (the message, a full disk, a held file)
};

bool AttentionAt(const Findings& review, const std::string& file, std::optional<int> line) {
  return std::any_of(review.all().begin(), review.all().end(), [&](const Finding& f) {
    return f.attention && f.file == file && (!line || f.line == *line);
  });
}

// A file the run reads, read whole now as the run reads it.
bool ReadsWhole(const std::string& path) {
  platform::InputStream in = platform::InputStream::Open(path);
  if (!in.is_open()) return false;
  std::string piece;
  while (in.ReadPiece(piece, platform::kReadBufferSize)) {
  }
  return !in.Failed();
}

// The folder a failure for want of one names: the page is made in mail\,
// whichever file its end names.
std::string FolderOfEnd(const Station& station, const RunEnd& end) {
  if (end.outcome == Outcome::kPageNotWhole) return MailWaitingFolder(station);
  return station.home_dir + end.file;
}

// A template TEMPLATE= names, that cannot be opened now: the review of the
// settings marks the line that names it.
bool TemplateStillMissing(const Station& station, const std::string& shown, const Findings& review) {
  if (ReadsWhole(station.home_dir + shown)) return false;
  return std::any_of(review.all().begin(), review.all().end(),
                     [&](const Finding& f) { return f.attention && f.names == shown; });
}

Standing Judged(bool stands) { return stands ? Standing::kStands : Standing::kMended; }

// Whether the cause of a failed run stands in the station as it is now:
// where the review of the station's files (`review`) needs attention at the
// failure's own place, it stands; else the cause is looked at as the run
// would meet it now. Never by the reason's words.
Standing CauseStanding(const Station& station, const RunEnd& end, const Findings& review) {
  switch (end.outcome) {
    case Outcome::kStationBusy:
      return Standing::kPassed;
    case Outcome::kMessageUnreadable:
    case Outcome::kHeaderLineTooLong:
    case Outcome::kUnexpected:
      return Standing::kUnseen;  // the message's own, or the machine's
    case Outcome::kEarlierWorkUnfinished: {
      Findings now;
      ReviewUnfinishedWork(station, now);
      return Judged(now.NeedAttention());
    }
    default:
      break;
  }
  // A character ANSI lacks may stand at another line of the same file now.
  const std::optional<int> line =
      end.cause == EndCause::kUtf16Misfit ? std::nullopt : std::optional<int>(end.line);
  if (AttentionAt(review, end.file, line)) return Standing::kStands;
  switch (end.cause) {
    case EndCause::kMissing:
      return Judged(!platform::IsFolder(FolderOfEnd(station, end)));
    case EndCause::kFolderInTheWay:
      return Judged(platform::IsFolder(station.home_dir + end.file));
    case EndCause::kNoNewFile:
      return Judged(!platform::MayCreateIn(station.home_dir + end.file));
    case EndCause::kFileMissing:
      return Judged(!ReadsWhole(station.home_dir + end.file));
    case EndCause::kBlankTemplateUnreadable:
      return Judged(platform::Exists(station.home_dir + end.file) && !ReadsWhole(station.home_dir + end.file));
    case EndCause::kTemplateCannotBeOpened:
      return Judged(TemplateStillMissing(station, end.file, review));
    case EndCause::kEncoderFailed:
      return Judged(AttentionAt(review, EncoderFile(), std::nullopt));
    case EndCause::kUtf16Misfit:
      // Wherever it lies (a list in the public tree too), as a run reads it.
      return Judged(OpenHostText(station.home_dir + end.file).misfit.has_value());
    case EndCause::kNoBlankTemplate:
      return Standing::kMended;  // the review tells it at its place
    case EndCause::kNone:
      // The profile and a template are read by the review as the run reads
      // them; the settings, unreadable, are no settings to either.
      if (end.outcome == Outcome::kProfileUnreadable || end.outcome == Outcome::kNoTemplate)
        return Judged(!ReadsWhole(station.home_dir + end.file));
      if (end.outcome == Outcome::kSettingsUnreadable) return Standing::kMended;
      return Standing::kUnseen;
    default:
      return Standing::kUnseen;
  }
}

// What the journal tells of the runs after a failure, for a cause the
// station does not show.
struct Afterwards {
  bool converted_later = false;
  bool journal_off = false;
};

std::string RunText(const JournalRun& run) {
  std::string text = run.entry.message + " at " + run.entry.when + ": " +
                     std::string(OutcomeName(run.entry.outcome)) + ": " + run.entry.reason;
  for (const std::string& part : run.entry.afterwards) text += "; but " + part;
  return text;
}

// A failure: marked while its cause stands, else a note that says why not.
void TellFailure(const Station& station, const JournalRun& run, const Afterwards& after, const std::string& file,
                 const Findings& review, Findings& findings) {
  const RunEnd end = EndOfRun(run.entry);
  const std::string text = RunText(run);
  switch (CauseStanding(station, end, review)) {
    case Standing::kStands:
      NeedsAttention(findings, file, run.number, text, NextStepAfter(station, end));
      return;
    case Standing::kMended:
      findings.Note(file, run.number, text + " (since mended)");
      return;
    case Standing::kPassed:
      findings.Note(file, run.number, text + " (it passed with the other run)");
      return;
    case Standing::kUnseen:
      break;
  }
  if (after.converted_later) {
    findings.Note(file, run.number, text + " (a later run converted a message: the station works again)");
  } else if (after.journal_off) {
    findings.Note(file, run.number,
                  text + " (LOG=NO keeps later runs out of the journal: whether this still happens cannot be told)");
  } else {
    NeedsAttention(findings, file, run.number, text, NextStepAfter(station, end));
  }
}

// A run that did well, or left its message as it came by the settings' or
// the message's own choice: why, and what would make it a page. A library
// log it could not count in is marked while it still cannot be.
void TellOtherRun(const Station& station, const JournalRun& run, const std::string& file, const Findings& review,
                  Findings& findings) {
  const RunEnd end = EndOfRun(run.entry);
  // A first 7plus part announced nowhere while packet.ini, or the list it
  // ended at, still holds a fault: the fault's own finding says what to do.
  if (run.entry.outcome == Outcome::kNothingToAnnounce) {
    for (const std::string& place : {ShownPath(station, PacketIniPath(station)), end.file}) {
      const auto cause = std::find_if(review.all().begin(), review.all().end(),
                                      [&](const Finding& f) { return f.attention && f.file == place; });
      if (cause == review.all().end()) continue;
      findings.Attention(file, run.number,
                         RunText(run) + ", and the cause stands: " + LocatedText(cause->file, cause->line, cause->text));
      return;
    }
  }
  std::string text = RunText(run);
  if (run.entry.outcome != Outcome::kConverted && run.entry.outcome != Outcome::kAnnounced)
    text += ". " + std::string(kWhatToDo) + NextStepAfter(station, end) + ".";
  for (LibraryKind kind : {LibraryKind::kHtmlib, LibraryKind::kHtmlmid}) {
    const std::string log = ShownPath(station, LibraryLogPath(station, kind));
    const bool told = std::any_of(run.entry.afterwards.begin(), run.entry.afterwards.end(),
                                  [&](const std::string& part) { return part.starts_with(log + ": "); });
    if (told && AttentionAt(review, log, 0)) {
      NeedsAttention(findings, file, run.number, text, LibraryLogStep(station, kind));
      return;
    }
  }
  findings.Note(file, run.number, text);
}

// What later runs tell of the failure at `index`.
Afterwards AfterRun(const std::vector<JournalRun>& runs, std::size_t index, bool journal_off) {
  Afterwards after;
  after.journal_off = journal_off;
  after.converted_later = std::any_of(runs.begin() + static_cast<std::ptrdiff_t>(index) + 1, runs.end(),
                                      [](const JournalRun& run) { return run.entry.outcome == Outcome::kConverted; });
  return after;
}

void TellFailures(const Station& station, const JournalRead& journal, const std::string& file, bool journal_off,
                  const Findings& review, Findings& findings) {
  const auto& runs = journal.runs;
  const std::size_t first = runs.size() > kListedRuns ? runs.size() - kListedRuns : 0;
  for (std::size_t i = first; i < runs.size(); ++i)
    if (IsFailure(runs[i].entry.outcome))
      TellFailure(station, runs[i], AfterRun(runs, i, journal_off), file, review, findings);
}

// A journal that is there but cannot be read (a folder under its name):
// no run can add its line. True when it was told.
bool TellJournalUnreadable(const Station& station, const std::string& file, Findings& findings) {
  const std::string path = JournalPath(station);
  if (!platform::Exists(path)) return false;
  const platform::InputStream in = platform::InputStream::Open(path);
  const std::string words = in.is_open() ? std::string("it cannot be read") : in.error().words;
  NeedsAttention(findings, file, 0, "cannot be read: " + words + ": no run can add its line",
                 "move what stands at " + file + " out of the way; the next run starts the journal anew")
      .Is(FindingKind::kFileNotWhole);
  return true;
}

// Why there are no runs to tell, or none lately.
std::string JournalState(bool wanted, bool exists) {
  if (!exists)
    return wanted ? "no journal yet: each run adds a line here (LOG=NO in [SETUP] turns it off)"
                  : "no journal: LOG=NO in [SETUP] turns it off";
  return "LOG=NO in [SETUP]: runs add no more lines";
}

}  // namespace

void ReviewJournal(const Station& station, Findings& findings) {
  const std::string file = ShownPath(station, JournalPath(station));
  const bool wanted = JournalWanted(station);
  std::optional<std::vector<std::string>> lines = JournalLines(station);
  if (!lines && TellJournalUnreadable(station, file, findings)) return;
  if (!lines || !wanted) findings.Note(file, 0, JournalState(wanted, lines.has_value()));
  if (!lines) return;
  const JournalRead journal = ParseJournal(*lines);
  // Judged by the review of the files so far, not by this journal's notes.
  const Findings review = findings;
  TellCounts(journal, file, findings);
  TellFailures(station, journal, file, !wanted, review, findings);
}

void ReviewJournalRuns(const Station& station, std::size_t count, Findings& findings) {
  const std::string file = ShownPath(station, JournalPath(station));
  const bool wanted = JournalWanted(station);
  std::optional<std::vector<std::string>> lines = JournalLines(station);
  if (!lines && TellJournalUnreadable(station, file, findings)) return;
  if (!lines || !wanted) findings.Note(file, 0, JournalState(wanted, lines.has_value()));
  if (!lines) return;
  const JournalRead journal = ParseJournal(*lines);
  Findings review;
  ReviewStationFiles(station, review);
  const auto& runs = journal.runs;
  const std::size_t first = runs.size() > count ? runs.size() - count : 0;
  if (runs.empty()) {
    findings.Note(file, 0, "holds no run yet");
  } else {
    findings.Note(file, 0,
                  "the last " + Runs(runs.size() - first) + " of the " + std::to_string(runs.size()) +
                      " it holds, the newest last");
  }
  TellPassedOver(journal, file, findings);
  for (std::size_t i = first; i < runs.size(); ++i) {
    if (IsFailure(runs[i].entry.outcome)) {
      TellFailure(station, runs[i], AfterRun(runs, i, !wanted), file, review, findings);
    } else {
      TellOtherRun(station, runs[i], file, review, findings);
    }
  }
}

}  // namespace vellumix::check
