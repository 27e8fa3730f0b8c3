#include "driver/run_message.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "driver/block_marks.h"
#include "driver/follow_up.h"
#include "driver/page_assembly.h"
#include "driver/convert_decision.h"
#include "library/reference_scanner.h"
#include "platform/host_names.h"
#include "platform/pending_file.h"
#include "platform/platform.h"
#include "station/host_text.h"
#include "station/mail_files.h"
#include "station/roll_forward.h"
#include "station/station_profile.h"
#include "driver/announcement.h"

namespace vellumix {
namespace {

// How long a run waits for another run of the same station to end. A run
// takes milliseconds, one that moves a large file into a library about a
// second; thirty runs started at once still get their turn well inside this.
// A station whose lock stays taken longer (a hung run) must not stall the
// host's queue: the message then goes out as it came.
constexpr std::chrono::milliseconds kStationWait{20000};


// The longest 7plus file name that is taken; the host's buffer holds 24.
constexpr std::size_t kSevenPlusNameLimit = 24;

void TakeSevenPlusWords(Announcement& announcement, std::string_view go_line) {
  std::vector<std::string_view> words = Words(UpToNul(go_line));
  announcement.SevenPlusPart = words.size() > 1 ? std::string(words[1]) : std::string();
  announcement.SevenPlusFileName =
      words.size() > 4 ? std::string(words[4].substr(0, kSevenPlusNameLimit)) : std::string();
}

// What a message carrying a 7plus part leads to: a first part of any file
// but an info file is announced.
enum class SevenPlusOutcome { kInfoFile, kLaterPart, kAnnounce };

SevenPlusOutcome DecideSevenPlusBlock(Announcement& announcement) {
  announcement.SevenPlusFileName = platform::UpperAscii(announcement.SevenPlusFileName);
  if (Contains(announcement.SevenPlusFileName, ".INF")) return SevenPlusOutcome::kInfoFile;
  if (announcement.SevenPlusPart != "001") return SevenPlusOutcome::kLaterPart;
  return SevenPlusOutcome::kAnnounce;
}

[[noreturn]] void FinishSevenPlusBlock(RunState& state) {
  const Announcement& a = state.announcement;
  const std::string file = ShownPath(state.station, state.message.MessagePath);
  switch (DecideSevenPlusBlock(state.announcement)) {
    case SevenPlusOutcome::kInfoFile:
      EndRun(Outcome::kBlockFound, file,
             "carries a 7plus part of an info file (" + a.SevenPlusFileName +
                 "): goes out unconverted, nothing is announced");
    case SevenPlusOutcome::kLaterPart:
      EndRun(Outcome::kBlockFound, file,
             "carries part " + a.SevenPlusPart + " of the 7plus file " + a.SevenPlusFileName +
                 ": goes out unconverted; only part 001 is announced");
    case SevenPlusOutcome::kAnnounce:
      break;
  }
  Explain(state.explain, file, 0,
          "carries part 001 of the 7plus file " + a.SevenPlusFileName +
              ": goes out unconverted, and the file is announced if it is found");
  PublishSevenPlusFile(state);
}

// Once the page has gone out its follow-ups must too, even when the run is
// cut off: the record lets the next run post them.
IntentRecord RecordFollowUps(const RunState& state, AssembledPage& page, std::vector<PendingMail>& follow_ups) {
  if (state.forecast || follow_ups.empty()) return {};
  IntentRecord record = IntentRecord::ForPage(state.station, page.file, follow_ups);
  if (!record.written())
    EndRun(Outcome::kFollowUpNotWritten, ShownPath(state.station, MailWaitingFolder(state.station)),
           "the record that lets a next run post the follow-ups cannot be written: the message goes out "
           "unconverted");
  return record;
}

// Follow-ups are written whole before the page replaces the message and
// put in their folders only after: a report never tells of a page that did
// not go out, and a bulletin never goes out both as page and as text alone.
void Convert(RunState& state) {
  ReadMessageHeader(state.station, state.message);
  state.inputs.Settings = ReadConverterSettings(state.station, state.message, state.explain);
  state.inputs.Profile = LoadStationProfile(state.station);
  AssembledPage page = AssemblePage(state);
  std::vector<PendingMail> follow_ups = PrepareFollowUpMessages(state, page);
  IntentRecord record = RecordFollowUps(state, page, follow_ups);
  ReplaceMessage(state, page);
  PostFollowUpMessages(state, follow_ups);
  record.Done();
  LibraryRun library{state.station, state.inputs.Profile.MYCALL, state.explain, state.forecast};
  const std::string shown_page = ShownPath(state.station, state.message.MessagePath);
  if (state.forecast) {
    // Read back as the run reads its page from the disk.
    platform::InputStream page_text = platform::InputStream::FromText(state.forecast_page);
    CountLibraryUses(library, page_text, shown_page);
  } else {
    ScanLibraryReferences(library, state.message.MessagePath, shown_page);
  }
}

}  // namespace

std::string_view MessagePathText(std::string_view command_line) {
  // Windows programs start one another with a path that holds a blank in
  // quotes; without its closing quote the rest is read as if unquoted.
  if (command_line.starts_with('"')) {
    std::string_view quoted = command_line.substr(1);
    std::size_t close = quoted.find('"');
    if (close != std::string_view::npos) return quoted.substr(0, close);
    command_line = quoted;
  }
  std::size_t blank = command_line.rfind(' ');
  return blank == std::string_view::npos ? command_line : command_line.substr(0, blank);
}

std::string HomeDirOf(std::string_view message_path) {
  std::size_t last = message_path.find_last_of("\\/");
  std::size_t cut = 0;
  if (last != std::string_view::npos && last > 0) {
    std::size_t second = message_path.find_last_of("\\/", last - 1);
    if (second != std::string_view::npos) cut = second + 1;
  }
  // With fewer than two separators the home folder is the current folder.
  return std::string(message_path.substr(0, cut));
}

void FormMessagePath(RunState& state, std::string_view command_line) {
  state.message.MessagePath = std::string(MessagePathText(command_line));
  state.station.HomeDir = HomeDirOf(state.message.MessagePath);
}

void HoldStation(RunState& state) {
  state.lock = platform::StationLock::Acquire(state.station.HomeDir, kStationWait);
  if (!state.lock.held())
    EndRun(Outcome::kStationBusy, "", "another run kept the station's lock: the message goes out as it came");
  // Work a run cut off had committed to is finished before its temporary
  // files are swept; what cannot be finished now waits, files and all.
  if (!FinishInterruptedWork(state.station))
    EndRun(Outcome::kEarlierWorkUnfinished, ShownPath(state.station, MailWaitingFolder(state.station)),
           "a record of work a cut-off run began cannot be read or removed: the message goes out as it came");
  RemoveLeftovers(state.station);
}

void RemoveLeftovers(const Station& station) {
  for (const std::string& path : SweptFolders(station)) {
    auto entries = platform::ListFolder(path);
    if (!entries) continue;
    for (const platform::FolderEntry& entry : *entries)
      if (!entry.is_folder && platform::IsPendingFileName(entry.name)) platform::DeleteFile(path + entry.name);
  }
}

void ScreenMessage(RunState& state) {
  const std::string file = ShownPath(state.station, state.message.MessagePath);
  switch (FindClosedBlock(state.station, state.message, state.announcement)) {
    case Block::kSevenPlus:
      FinishSevenPlusBlock(state);
    case Block::kText:
      EndRun(Outcome::kBlockFound, file, "holds a go_text ... stop_text block: goes out unconverted");
    case Block::kHtml:
      EndRun(Outcome::kBlockFound, file, "holds an HTML page (<html> ... </html>): goes out unconverted");
    case Block::kNone:
      break;
  }
  state.message.MessageStream.Close();
}

Block FindClosedBlock(const Station& station, Message& message, Announcement& announcement) {
  platform::InputStream& stream = message.MessageStream;
  stream = platform::InputStream::Open(message.MessagePath);
  if (!stream.is_open())
    EndRun(Outcome::kMessageUnreadable, ShownPath(station, message.MessagePath), "cannot be opened: left as it is");
  const BlockMarks* open_block = nullptr;
  std::string piece;
  while (ReadPieceToScreen(stream, piece, open_block, kPieceLimit)) {
    // The marks are matched without regard to case, but for the end marks
    // of 7plus and text blocks; each piece is searched as it was read.
    if (open_block == nullptr) {
      open_block = FindStartMark(piece);
      if (open_block != nullptr && open_block->block == Block::kSevenPlus)
        TakeSevenPlusWords(announcement, platform::LowerAscii(piece));
      continue;
    }
    if (HoldsEndMark(piece, *open_block)) return open_block->block;
  }
  // A message that could not be read whole may hide a block.
  if (stream.Failed())
    EndRun(Outcome::kMessageUnreadable, ShownPath(station, message.MessagePath),
           "cannot be read whole: left as it is");
  return Block::kNone;
}

void MakeDateStamp(RunInputs& inputs) {
  inputs.ClockReading = platform::ReadClock();
  CalendarTime t = BreakDownClock(inputs.ClockReading);
  char text[16];
  DateStamp& s = inputs.Stamp;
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

RunEnd RunMessage(RunState& state) {
  try {
    if (!state.forecast) HoldStation(state);
    ScreenMessage(state);
    MakeDateStamp(state.inputs);
    Convert(state);
    return RunEnd{Outcome::kConverted, ShownPath(state.station, state.message.MessagePath), 0,
                  "converted: the page replaced the message"};
  } catch (const RunStopped& ends) {
    return ends.end;
  } catch (const std::exception& e) {
    // Out of memory and the like: the message is replaced only by a
    // complete page, so it goes out as it came.
    return RunEnd{Outcome::kUnexpected, "", 0, e.what()};
  }
}

RunEnd ForecastRun(std::string_view home, std::string_view message_path, Explanations& explain,
                   std::string* page) {
  RunState state;
  state.station = StationAt(home);
  state.message.MessagePath = std::string(message_path);
  state.explain = &explain;
  state.forecast = true;
  RunEnd end = RunMessage(state);
  if (page != nullptr && end.outcome == Outcome::kConverted) *page = std::move(state.forecast_page);
  return end;
}

int RunVellumix(std::string_view command_line) {
  // The host must see exit status 0 whatever happens: the message is
  // replaced only by a complete page.
  try {
    RunState state;
    FormMessagePath(state, command_line);
    RunMessage(state);
  } catch (...) {
  }
  return 0;
}

}  // namespace vellumix
