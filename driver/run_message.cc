#include "driver/run_message.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "driver/block_marks.h"
#include "driver/follow_up.h"
#include "driver/page_assembly.h"
#include "driver/convert_decision.h"
#include "driver/disk_effects.h"
#include "library/reference_scanner.h"
#include "page/template_copy.h"
#include "platform/dos_time.h"
#include "platform/host_names.h"
#include "platform/pending_file.h"
#include "platform/platform.h"
#include "platform/program_file.h"
#include "station/host_text.h"
#include "station/mail_files.h"
#include "station/roll_forward.h"
#include "station/run_journal.h"
#include "station/station_profile.h"
#include "driver/announcement.h"

namespace vellumix {
namespace {

// The longest 7plus file name that is taken; the host's buffer holds 24.
constexpr std::size_t kSevenPlusNameLimit = 24;

void TakeSevenPlusWords(SevenPlusPart& part, std::string_view go_line) {
  std::vector<std::string_view> words = Words(UpToNul(go_line));
  part.number = words.size() > 1 ? std::string(words[1]) : std::string();
  part.file_name = words.size() > 4 ? std::string(words[4].substr(0, kSevenPlusNameLimit)) : std::string();
}

// What a message carrying a 7plus part leads to: a first part of any file
// but an info file is announced.
enum class SevenPlusOutcome { kInfoFile, kLaterPart, kAnnounce };

SevenPlusOutcome DecideSevenPlusBlock(SevenPlusPart& part) {
  part.file_name = platform::UpperAscii(part.file_name);
  if (Contains(part.file_name, ".INF")) return SevenPlusOutcome::kInfoFile;
  if (part.number != "001") return SevenPlusOutcome::kLaterPart;
  return SevenPlusOutcome::kAnnounce;
}

[[noreturn]] void FinishSevenPlusBlock(const Station& station, Message& message, SevenPlusPart& part,
                                       Effects& effects, Explanations* explain) {
  const std::string file = ShownPath(station, message.path);
  switch (DecideSevenPlusBlock(part)) {
    case SevenPlusOutcome::kInfoFile:
      EndRun(Outcome::kBlockFound, file,
             "carries a 7plus part of an info file (" + part.file_name +
                 "): goes out unconverted, nothing is announced");
    case SevenPlusOutcome::kLaterPart:
      EndRun(Outcome::kBlockFound, file,
             "carries part " + part.number + " of the 7plus file " + part.file_name +
                 ": goes out unconverted; only part 001 is announced");
    case SevenPlusOutcome::kAnnounce:
      break;
  }
  Explain(explain, file, 0,
          "carries part 001 of the 7plus file " + part.file_name +
              ": goes out unconverted, and the file is announced if it is found");
  PublishSevenPlusFile(station, message, part.file_name, effects, explain);
}

// Once the page has gone out its follow-ups must too, even when the run is
// cut off: the record lets the next run post them.
IntentRecord RecordFollowUps(const Station& station, AssembledPage& page, std::vector<PendingMail>& follow_ups) {
  std::optional<IntentRecord> record = page.draft->RecordFollowUps(station, follow_ups);
  if (!record)
    EndRun(Outcome::kFollowUpNotWritten, ShownPath(station, MailWaitingFolder(station)),
           "the record that lets a next run post the follow-ups cannot be written: the message goes out "
           "unconverted");
  return std::move(*record);
}

// Everything a conversion reads once, read in one place: the clock, the
// settings for the message (which may end the run), the station profile.
// LOG is set in `journal_wanted` as soon as the settings are read, so that
// the journal has it even when they end the run.
RunInputs ReadRunInputs(const Station& station, Message& message, Explanations* explain,
                        std::optional<bool>& journal_wanted) {
  RunInputs inputs;
  MakeDateStamp(inputs);
  inputs.settings = ReadConverterSettings(station, message, explain, &journal_wanted);
  inputs.profile = LoadStationProfile(station);
  return inputs;
}

// Follow-ups are written whole before the page replaces the message and
// put in their folders only after: a report never tells of a page that did
// not go out, and a bulletin never goes out both as page and as text alone.
void Convert(RunState& state, Effects& effects) {
  ReadMessageHeader(state.station, state.message);
  state.inputs = ReadRunInputs(state.station, state.message, state.explain, state.journal_wanted);
  AssembledPage page = AssemblePage(state.station, state.inputs, state.message, effects, state.explain);
  std::vector<PendingMail> follow_ups =
      PrepareFollowUpMessages(state.station, state.message, state.inputs, page, effects, state.explain);
  IntentRecord record = RecordFollowUps(state.station, page, follow_ups);
  // Read while the message is there: a record may tell a link of its text.
  LinkedLines message_links;
  if (state.explain != nullptr) {
    platform::InputStream message = platform::InputStream::Open(state.message.path);
    message_links = FindLinkedLines(ShownPath(state.station, state.message.path), message);
  }
  ReplaceMessage(state.station, state.message, state.inputs.settings, page, state.explain);
  // One that cannot be posted now keeps the record, which the next run
  // finishes.
  if (PostFollowUpMessages(state.station, state.inputs.clock_reading, effects, follow_ups, state.explain,
                           state.afterwards))
    record.Done();
  LibraryRun library{state.station, state.inputs.profile.MYCALL, effects, state.explain, &state.afterwards,
                     std::move(message_links)};
  const std::string shown_page = ShownPath(state.station, state.message.path);
  // The uses are counted in the page as it went out, from the first line
  // that may hold one: a short page as it was written, a long one read back.
  if (!page.first_reference_line) return CountNoLibraryUses(library, shown_page);
  platform::InputStream placed = page.written ? platform::InputStream::FromText(std::move(*page.written))
                                              : effects.ReadPlacedPage(state.message.path);
  placed.SkipTo(*page.first_reference_line);
  CountLibraryUses(library, placed, shown_page);
}

// The template a page's marker comment names, read from the message's
// start: a page Vellumix made carries one on a line of its own.
std::optional<std::string> MarkerCommentOf(platform::InputStream& stream) {
  stream.Rewind();
  std::string piece;
  bool line_start = true;
  while (stream.ReadPiece(piece, kPieceLimit)) {
    if (line_start)
      if (std::optional<std::string> made_from = MarkerCommentTemplate(piece)) return made_from;
    line_start = piece.ends_with('\n');
  }
  return std::nullopt;
}

// "2026-12-16 10:11", as the journal dates its lines.
std::string WrittenAt(std::uint32_t packed) {
  const platform::WallClock t = platform::UnpackDosTime(packed);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

// Why an HTML page goes out as it is: a page this program made already
// (sent again, or checked afterwards) is told as one, with the template its
// marker comment names and when the file was written.
std::string HtmlPageReason(Message& message) {
  const std::optional<std::string> made_from = MarkerCommentOf(message.stream);
  if (!made_from) return "holds an HTML page (<html> ... </html>): goes out unconverted";
  std::string reason = "was already converted by Vellumix: a page made from the template " + *made_from;
  if (std::optional<std::uint32_t> written = platform::PackedLastWriteTime(message.path))
    reason += ", written " + WrittenAt(*written);
  return reason + "; it goes out as it is";
}

// A run whose message cannot be opened may have been given a path that is
// none: its line tells the command line, and where the message's own
// station has no journal folder, it goes to the journal beside the program.
void RecordRunOf(const RunState& state, std::string_view command_line, bool holds_station, RunEnd end) {
  if (end.outcome != Outcome::kMessageUnreadable) {
    RecordRun(state.station, state.message.path, state.inputs.clock_reading, holds_station, end,
              state.journal_wanted);
    return;
  }
  end.detail += " (the command line was \"" + std::string(command_line) + "\")";
  if (platform::IsFolder(JournalFolder(state.station))) {
    RecordRun(state.station, state.message.path, state.inputs.clock_reading, holds_station, end);
  } else if (std::optional<Station> installed = StationOfProgram(platform::ProgramPath())) {
    RecordRun(*installed, state.message.path, state.inputs.clock_reading, false, end);
  }
}

}  // namespace

std::string FormMessagePath(std::string_view command_line) { return MessagePathFrom(command_line); }

RunState RunFor(std::string_view command_line) {
  RunState state;
  state.message.path = FormMessagePath(command_line);
  state.station = StationOfMessage(state.message.path);
  return state;
}

void ScreenMessage(const Station& station, Message& message, Effects& effects, Explanations* explain) {
  const std::string file = ShownPath(station, message.path);
  SevenPlusPart part;
  switch (FindClosedBlock(station, message, part)) {
    case Block::kSevenPlus:
      FinishSevenPlusBlock(station, message, part, effects, explain);
    case Block::kText:
      EndRun(Outcome::kBlockFound, file, "holds a go_text ... stop_text block: goes out unconverted");
    case Block::kHtml:
      EndRun(Outcome::kBlockFound, file, HtmlPageReason(message));
    case Block::kNone:
      break;
  }
  // The conversion reads the message from its start through the same
  // stream: a short message is not read from the disk again.
  message.stream.Rewind();
}

Block FindClosedBlock(const Station& station, Message& message, SevenPlusPart& part) {
  platform::InputStream& stream = message.stream;
  stream = platform::InputStream::Open(message.path);
  if (!stream.is_open()) MessageCannotBeOpened(station, message);
  const BlockMarks* open_block = nullptr;
  std::string piece;
  while (ReadPieceToScreen(stream, piece, open_block, kPieceLimit)) {
    // The marks are matched without regard to case, but for the end marks
    // of 7plus and text blocks; each piece is searched as it was read.
    if (open_block == nullptr) {
      open_block = FindStartMark(piece);
      if (open_block != nullptr && open_block->block == Block::kSevenPlus)
        TakeSevenPlusWords(part, platform::LowerAscii(piece));
      continue;
    }
    if (HoldsEndMark(piece, *open_block)) return open_block->block;
  }
  // A message that could not be read whole may hide a block.
  if (stream.Failed())
    EndRun(Outcome::kMessageUnreadable, ShownPath(station, message.path),
           "cannot be read whole: " + stream.error().words + ": left as it is");
  return Block::kNone;
}

void MakeDateStamp(RunInputs& inputs) {
  inputs.clock_reading = platform::ReadClock();
  CalendarTime t = BreakDownClock(inputs.clock_reading);
  char text[16];
  DateStamp& s = inputs.stamp;
  std::snprintf(text, sizeof text, "%d", t.year);
  s.YYYY = text;
  std::snprintf(text, sizeof text, "%02d", YearOfCentury(t.year));
  s.YY = text;
  s.MMM = kMonthNames[static_cast<std::size_t>(t.month)];
  std::snprintf(text, sizeof text, "%d", t.month + 1);
  s.MM = text;
  std::snprintf(text, sizeof text, "%d", t.day);
  s.DD = text;
  std::snprintf(text, sizeof text, "%d", t.hour);
  s.HH = text;
  std::snprintf(text, sizeof text, "%02d", t.minute);
  s.NN = text;
  std::snprintf(text, sizeof text, "%02d", t.second);
  s.SS = text;
}

RunEnd RunMessage(RunState& state, Effects& effects) {
  try {
    effects.HoldStation(state.station);
    ScreenMessage(state.station, state.message, effects, state.explain);
    Convert(state, effects);
    RunEnd end{Outcome::kConverted, ShownPath(state.station, state.message.path), 0,
               "converted: the page replaced the message"};
    end.afterwards = std::move(state.afterwards);
    return end;
  } catch (const RunStopped& ends) {
    RunEnd end = ends.end;
    end.afterwards.insert(end.afterwards.end(), state.afterwards.begin(), state.afterwards.end());
    return end;
  } catch (const std::exception& e) {
    // Out of memory and the like: the message is replaced only by a
    // complete page, so it goes out as it came.
    return RunEnd{Outcome::kUnexpected, "", 0, e.what()};
  }
}

int RunVellumix(std::string_view command_line) {
  // The host must see exit status 0 whatever happens: the message is
  // replaced only by a complete page.
  try {
    RunState state = RunFor(command_line);
    DiskEffects disk;
    const RunEnd end = RunMessage(state, disk);
    // The page's own date stamp where the run read the clock for it; the
    // station still held, so that the journal may be trimmed.
    RecordRunOf(state, command_line, disk.holds_station(), end);
  } catch (...) {
  }
  return 0;
}

}  // namespace vellumix
