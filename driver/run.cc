#include "driver/run.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "driver/block_marks.h"
#include "driver/follow_up.h"
#include "driver/page_assembly.h"
#include "driver/settings.h"
#include "library/reference_scanner.h"
#include "platform/pending_file.h"
#include "platform/platform.h"
#include "run/mail_files.h"
#include "run/station_profile.h"
#include "sevenplus/publish.h"

namespace vellumix {
namespace {


// How long a run waits for another run of the same station to end. A run
// takes milliseconds, one that moves a large file into a library about a
// second; thirty runs started at once still get their turn well inside this.
// A station whose lock stays taken longer (a hung run) must not stall the
// host's queue: the message then goes out as it came.
constexpr std::chrono::milliseconds kStationWait{20000};

// The folders where a killed run may have left files of the temporary
// pattern (the library folders are seen to by the log upkeep).
constexpr std::string_view kWorkFolders[] = {"", "mail\\", "mail\\send\\", "mail\\receive\\"};

// The longest 7plus file name that is taken; the host's buffer holds 24.
constexpr std::size_t kSevenPlusNameLimit = 24;

void TakeSevenPlusWords(RunState& state, std::string_view go_line) {
  std::vector<std::string_view> words = Words(UpToNul(go_line));
  state.SevenPlusPart = words.size() > 1 ? std::string(words[1]) : std::string();
  state.SevenPlusFileName =
      words.size() > 4 ? std::string(words[4].substr(0, kSevenPlusNameLimit)) : std::string();
}

void FinishSevenPlusBlock(RunState& state) {
  if (DecideSevenPlusBlock(state) == SevenPlusOutcome::kAnnounce) PublishSevenPlusFile(state);
  EndRun();
}

// Follow-ups are written whole before the page replaces the message and
// put in their folders only after: a report never tells of a page that did
// not go out, and a bulletin never goes out both as page and as text alone.
void Convert(RunState& state) {
  ReadMessageHeader(state);
  ReadConverterSettings(state);
  LoadStationProfile(state);
  AssemblePage(state);
  std::vector<PendingMail> follow_ups = PrepareFollowUpMessages(state);
  ReplaceMessage(state);
  PostFollowUpMessages(state, follow_ups);
  ScanLibraryReferences(state, state.MessagePath);
}

}  // namespace

void FormMessagePath(RunState& state, std::string_view command_line) {
  std::size_t blank = command_line.rfind(' ');
  state.MessagePath = std::string(blank == std::string_view::npos ? command_line : command_line.substr(0, blank));
  std::size_t last = state.MessagePath.find_last_of("\\/");
  std::size_t cut = 0;
  if (last != std::string::npos && last > 0) {
    std::size_t second = state.MessagePath.find_last_of("\\/", last - 1);
    if (second != std::string::npos) cut = second + 1;
  }
  // With fewer than two separators the home folder is the current folder.
  state.HomeDir = state.MessagePath.substr(0, cut);
}

void HoldStation(RunState& state) {
  state.Lock = platform::StationLock::Acquire(state.HomeDir, kStationWait);
  if (!state.Lock.held()) EndRun();
  RemoveLeftovers(state);
}

void RemoveLeftovers(const RunState& state) {
  for (std::string_view folder : kWorkFolders) {
    std::string path = HomePath(state, folder);
    auto entries = platform::ListFolder(path);
    if (!entries) continue;
    for (const platform::FolderEntry& entry : *entries)
      if (!entry.is_folder && platform::IsPendingFileName(entry.name)) platform::DeleteFile(path + entry.name);
  }
}

SevenPlusOutcome DecideSevenPlusBlock(RunState& state) {
  state.SevenPlusFileName = UpperAscii(state.SevenPlusFileName);
  if (Contains(state.SevenPlusFileName, ".INF")) return SevenPlusOutcome::kInfoFile;
  if (state.SevenPlusPart != "001") return SevenPlusOutcome::kLaterPart;
  return SevenPlusOutcome::kAnnounce;
}

void ScreenMessage(RunState& state) {
  Block block = FindClosedBlock(state);
  if (block == Block::kSevenPlus) FinishSevenPlusBlock(state);
  if (block != Block::kNone) EndRun();
  state.MessageStream.Close();
}

Block FindClosedBlock(RunState& state) {
  state.MessageStream = platform::InputStream::Open(state.MessagePath);
  if (!state.MessageStream.is_open()) EndRun();
  const BlockMarks* open_block = nullptr;
  std::string piece;
  while (ReadPieceToScreen(state.MessageStream, piece, open_block, kPieceLimit)) {
    // The marks are matched without regard to case, but for the end marks
    // of 7plus and text blocks; each piece is searched as it was read.
    if (open_block == nullptr) {
      open_block = FindStartMark(piece);
      if (open_block != nullptr && open_block->block == Block::kSevenPlus)
        TakeSevenPlusWords(state, LowerAscii(piece));
      continue;
    }
    if (HoldsEndMark(piece, *open_block)) return open_block->block;
  }
  // A message that could not be read whole may hide a block.
  if (state.MessageStream.Failed()) EndRun();
  return Block::kNone;
}

void MakeDateStamp(RunState& state) {
  state.ClockReading = platform::ReadClock();
  CalendarTime t = BreakDownClock(state.ClockReading);
  char text[16];
  DateStamp& s = state.Stamp;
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

int RunVellumix(std::string_view command_line) {
  try {
    RunState state;
    FormMessagePath(state, command_line);
    HoldStation(state);
    ScreenMessage(state);
    MakeDateStamp(state);
    Convert(state);
  } catch (const RunEnds&) {
  } catch (const std::exception&) {
    // Out of memory and the like: the host must still see exit status 0,
    // and the message is replaced only by a complete page.
  }
  return 0;
}

}  // namespace vellumix
