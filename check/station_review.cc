// PERSONAL.TXT, the library logs, packet.ini and the folders a run needs.
#include <algorithm>

#include "check/review.h"
#include "library/library_folders.h"
#include "library/library_log.h"
#include "platform/own_file_names.h"
#include "platform/platform.h"
#include "station/station_profile.h"
#include "station/host_text.h"
#include "station/packet_ini.h"
#include "station/roll_forward.h"

namespace vellumix::check {
namespace {

// Held with its $, because it is compared with the key as ReadProfileSetting hands it back and
// also names the value in the SourceRead of a missing call sign.
constexpr std::string_view kCallSignKey = "$MYCALL";
constexpr std::string_view kSeeItCanBeRead = "see that the file is not open in another program, then check again";

// The first line of a piece without its line end. With no CR or LF in it, find_first_of gives npos
// and substr takes the whole piece.
std::string LineText(std::string_view piece) { return std::string(piece.substr(0, piece.find_first_of("\r\n"))); }

// The profile key a line of PERSONAL.TXT was meant to set, as the operator
// meant it: "$QTH" for " $qth=Springfield" and for "QTH=Springfield".
std::string MeantProfileKey(std::string_view line) {
  // A line of blanks alone makes find_first_not_of return npos, and remove_prefix past the end is
  // undefined, so the count is held to the line's size. Tabs are not taken off.
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
  // Without a "=" the whole line becomes the key: "$qth Springfield" gives "$QTH SPRINGFIELD".
  std::string key = platform::UpperAscii(line.substr(0, line.find('=')));
  return key.starts_with('$') ? key : "$" + key;
}

// Why a line of PERSONAL.TXT sets nothing; empty for a line that holds no
// setting at all.
void ExplainUnsetProfileLine(std::string_view piece, const std::string& file, int line, Findings& findings) {
  std::string line_text = LineText(UpToNul(piece));
  // Quoted as it stands, a blank before the key included.
  std::string text = "\"" + line_text + "\"";
  // A blank line tries to set nothing, so it gets no finding. This check also guarantees that the
  // search for the first non-blank below finds one.
  if (line_text.find_first_not_of(' ') == std::string::npos) return;
  std::optional<KeyValue> split = SplitKeyValue(piece);
  // Met by a run that prints the value the line was meant to set.
  const SourceRead meant{file, 0, Taken::kValue, MeantProfileKey(line_text)};
  // The advice quotes the line from its first non-blank on: "  $QTH=Springfield" is answered with
  // "$QTH=Springfield".
  if (!split) {
    const std::string trimmed = line_text.substr(line_text.find_first_not_of(' '));
    NeedsAttention(findings, file, line, text + " sets nothing: a key must start the line, with no blank before it",
                   "take out the blanks before the key: " + trimmed)
        .Is(FindingKind::kProfileLineSetsNothing)
        .About(meant);
    // The tests below read the key and value out of split, which is empty here.
    return;
  }
  std::string key = LineText(split->key);
  // The caller has already seen the line refused as written, so each test changes one thing and
  // asks the run's own reader again. If "$qth=Springfield" is accepted in capitals, the case of
  // its key was at fault. Capitals are for the test alone: the advice takes the value from split
  // and keeps its spelling, "$QTH=Springfield".
  if (ReadProfileSetting(platform::UpperAscii(piece))) {
    NeedsAttention(findings, file, line,
                   text + " sets nothing: keys are matched in capitals (" + platform::UpperAscii(key) + ")",
                   "write the key in capitals: " + platform::UpperAscii(key) + "=" + LineText(split->value))
        .Is(FindingKind::kProfileLineSetsNothing)
        .About(meant);
  } else if (!key.starts_with('$') && ReadProfileSetting("$" + std::string(piece))) {
    // Here the line was accepted once a $ stood before it, so "QTH=Springfield" is answered with
    // "write $QTH=Springfield".
    NeedsAttention(findings, file, line, text + " sets nothing: the key needs its $ ($" + key + ")",
                   "write $" + line_text)
        .Is(FindingKind::kProfileLineSetsNothing)
        .About(meant);
  } else if (std::optional<std::string> meant = NearestName(key, ProfileKeyNames())) {
    // Corvina reads keys of its own here too: no alarm, only the hint.
    findings.Note(file, line, key + " is not read by Vellumix (did you mean " + *meant + "?)");
  } else {
    // No key name comes near enough to suggest, so the line is told as a plain note without a
    // hint.
    findings.Note(file, line, key + " is not read by Vellumix");
  }
}

constexpr std::string_view kLogLineForm = "name, day, month, year and count (logo.gif 16 Dec 26 4)";

// Lines of the log that name files gone from the library, that are no
// entries, and that are empty: each kind told one by one while few, else
// summed up.
struct LogSpots {
  // The name in these spots is the path of the library file as shown to the operator, not the log
  // line.
  std::vector<Spot> gone;
  // The name in these spots is the log line as written, since the operator has to correct it.
  std::vector<Spot> countless;
  // The name is left blank here, as the line number is all there is to tell.
  std::vector<Spot> empty;
};

// The three lists are told independently, so an entry with no count whose file is gone is told in
// both. An empty list takes the one-by-one branch and tells nothing. The summed-up branch is
// entered with more than kToldOneByOne spots, which is why front() has an element there.
void TellLogSpots(const std::string& file, const LogSpots& spots, Findings& findings) {
  if (spots.countless.size() <= kToldOneByOne) {
    for (const Spot& spot : spots.countless)
      NeedsAttention(findings, file, spot.line,
                     spot.name + " is not a line of the log: its fifth word is no count; the next use of the file "
                                 "counts it from 1",
                     "write the line as " + std::string(kLogLineForm) + ", or take it out")
          .Is(FindingKind::kLogLineMalformed);
  } else {
    // One finding stands for all these lines. It is placed at the first of them, and the others
    // are named through SpotsInBrief.
    NeedsAttention(findings, file, spots.countless.front().line,
                   std::to_string(spots.countless.size()) + " lines are not lines of the log, their fifth word no "
                       "count: " + SpotsInBrief(spots.countless) + "; the next use of each file counts it from 1",
                   "write each line as " + std::string(kLogLineForm) + ", or take it out")
        .Is(FindingKind::kLogLineMalformed);
  }
  if (spots.gone.size() <= kToldOneByOne) {
    for (const Spot& spot : spots.gone)
      findings.Note(file, spot.line, spot.name + " is gone from the library: the entry is dropped at the next use")
          .Is(FindingKind::kLogEntryGone);
  } else {
    findings.Note(file, spots.gone.front().line,
                  std::to_string(spots.gone.size()) + " entries name files gone from the library: " +
                      SpotsInBrief(spots.gone) + "; they are dropped at the next use")
        .Is(FindingKind::kLogEntryGone);
  }
  if (spots.empty.size() <= kToldOneByOne) {
    for (const Spot& spot : spots.empty)
      findings.Note(file, spot.line, "an empty line: left out when the log is next written");
  } else {
    findings.Note(file, spots.empty.front().line,
                  std::to_string(spots.empty.size()) + " empty lines, the first of them here: left out when the log "
                                                       "is next written");
  }
}

// The checks run from what stops the upkeep altogether to single lines: a character that does not
// fit, a log that will not open, one that cannot be replaced, then the entries. The first two end
// the review of this log; a log that cannot be written is still read and its lines are told.
void ReviewLibraryLog(const Station& station, LibraryKind kind, Findings& findings) {
  std::string path = LibraryLogPath(station, kind);
  std::string file = ShownPath(station, path);
  HostTextFile text = OpenHostText(path);  // as the upkeep reads it
  platform::InputStream& in = text.stream;
  if (text.misfit) {
    NeedsAttention(findings, file, text.misfit->line,
                   text.misfit->Why() + ": the log is left as it stands, and uses are not counted",
                   "write that name another way and save the file as ANSI (in Notepad: File, Save As, Encoding: "
                   "ANSI)")
        .Is(FindingKind::kUtf16Misfit);
    return;
  }
  // A log that will not open is a fault when the file exists. When it does not, that is the normal
  // state before a library file is first used, so a note is enough.
  if (!in.is_open()) {
    if (platform::Exists(path)) {
      NeedsAttention(findings, file, 0, "cannot be read" + SystemWords(in.error()) + ": uses are not counted",
                     LibraryLogStep(station, kind))
          .Is(FindingKind::kLogUnreadable);
    } else {
      findings.Note(file, 0, "no log yet: the first use of a library file makes it");
    }
    return;
  }
  // The run puts a new log in place of this one: asked as the run asks.
  if (platform::Status may = platform::MayPutInPlace(path); !may)
    NeedsAttention(findings, file, 0, "cannot be written" + SystemWords(may.error()) + ": uses are not counted",
                   LibraryLogStep(station, kind))
        .Is(FindingKind::kLogNotWritable);
  // Looks only: a listing here removes nothing.
  LibraryFolders folders;
  // Counts the lines that read as entries, those without a count or with their file gone included.
  // Empty lines are left out.
  int entries = 0;
  LogSpots spots;
  // Lines are taken whole, as the upkeep takes them.
  for (const NumberedPiece& piece : ReadNumberedPieces(in, std::string::npos)) {
    std::optional<LibraryLogEntry> entry = ReadLibraryLogEntry(piece.text);
    // No entry means an empty line here. A line that has words but no count still comes back as an
    // entry, with its count unset.
    if (!entry) {
      spots.empty.push_back({piece.line, ""});
      continue;
    }
    ++entries;
    // This does not end the work on the line: "logo.gif 16 Dec 26 x" counts as an entry, goes into
    // countless, and goes into gone as well if logo.gif is not in the library.
    if (!entry->count) spots.countless.push_back({piece.line, LineText(piece.text)});
    std::string library_file = LibraryPath(station, kind, entry->name);
    if (!folders.Has(library_file)) spots.gone.push_back({piece.line, ShownPath(station, library_file)});
  }
  // Taken before the list may be cleared below, because the closing note still needs the number.
  // With three entries and the library folder missing, one finding tells of the folder and the
  // note still says "3 entries, 3 of them gone".
  const std::size_t gone = spots.gone.size();
  // A whole library folder gone is one fault, not an entry gone each.
  const std::string library_folder = LibraryPath(station, kind, "");
  // The folder is asked about when some entry's file was not found, so a log that names no missing
  // file raises nothing about its folder here.
  if (!spots.gone.empty() && !platform::IsFolder(library_folder)) {
    const std::string shown_folder = ShownPath(station, library_folder);
    NeedsAttention(findings, shown_folder, 0,
                   "missing: " +
                       (gone == 1 ? "the file " + file + " counts is"
                                  : "the " + std::to_string(gone) + " files " + file + " counts are") +
                       " nowhere, pages that link them show nothing, and the next use drops the log's entries",
                   "make the folder " + shown_folder + " and put the files back in it")
        .Is(FindingKind::kFolderMissing);
    // Keeps TellLogSpots from telling every entry again after the folder has been told.
    spots.gone.clear();
  }
  TellLogSpots(file, spots, findings);
  // A read error is known once the reading has ended. The lines got before it have been told
  // above, and the totals below cover those lines.
  if (in.Failed())
    NeedsAttention(findings, file, 0, "cannot be read whole" + SystemWords(in.error()) + ": uses are not counted",
                   std::string(kSeeItCanBeRead))
        .Is(FindingKind::kLogUnreadable);
  // Told for every log that was opened and read, even one without entries: "0 entries, 0 of them
  // gone from the library".
  findings.Note(file, 0,
                std::to_string(entries) + (entries == 1 ? " entry, " : " entries, ") +
                    std::to_string(gone) + " of them gone from the library");
}

// The first PUB_DIR line's value as the file holds it, however long.
std::optional<std::string> WholePublicDir(const Station& station) {
  platform::InputStream ini = platform::InputStream::Open(PacketIniPath(station));
  if (!ini.is_open()) return std::nullopt;
  std::string line;
  // The npos lifts the limit on a piece's length, so a long path comes back in one piece. That
  // lets the caller compare it with the shorter value the run reads.
  while (ini.ReadPiece(line, std::string::npos)) {
    if (std::optional<std::string> value = PublicDirLine(line)) return value;
  }
  return std::nullopt;
}

}  // namespace

void ReviewProfile(const Station& station, Findings& findings) {
  std::string path = ProfilePath(station);
  std::string file = ShownPath(station, path);
  HostTextFile text = OpenHostText(path);  // as the run reads it
  platform::InputStream& in = text.stream;
  // Nothing further can be said about a profile that does not open, and the missing call sign is
  // not told on top of it.
  if (!in.is_open()) {
    NeedsAttention(findings, file, 0,
                   "missing or unreadable" + SystemWords(in.error()) +
                       ": the run stops before the page, no message is converted",
                   "write PERSONAL.TXT in the home folder, with a line $MYCALL= and your call sign")
        .Is(FindingKind::kProfileMissing);
    return;
  }
  if (text.misfit) {
    // Its values would only mislead: the run leaves every message as it
    // came. The encoding review names the character and what to do.
    findings.Note(file, 0, "a run uses none of its lines, so no value is listed here (see below: saved as Unicode "
                           "with a character ANSI lacks)");
    return;
  }
  bool call_sign = false;
  int blank_call_sign_line = 0;
  for (const NumberedPiece& piece : ReadNumberedPieces(in, kPieceLimit)) {
    std::optional<ProfileSetting> setting = ReadProfileSetting(piece.text);
    if (!setting) {
      // A line longer than kPieceLimit comes in several pieces. The later ones start in the middle
      // of a value, so explaining them as lines of their own would raise false findings.
      if (!piece.continues_line) ExplainUnsetProfileLine(piece.text, file, piece.line, findings);
      continue;
    }
    if (setting->key == kCallSignKey) {
      call_sign = !setting->value.empty();
      blank_call_sign_line = call_sign ? 0 : piece.line;
    }
    std::string text = "sets " + std::string(setting->key) + " to \"" + setting->value + "\"";
    // The value held here is already the shortened one, so its size is the length the operator
    // must keep to.
    if (setting->cut) {
      NeedsAttention(findings, file, piece.line, text + ": the value is cut to what the field holds",
                     "shorten the value to " + std::to_string(setting->value.size()) + " characters or fewer")
          .Is(FindingKind::kValueCut)
          .About({file, piece.line, Taken::kValue, std::string(setting->key)});
    } else {
      findings.Note(file, piece.line, text);
    }
  }
  // The review goes on after this: the call sign is still judged by the lines that were read.
  if (in.Failed())
    NeedsAttention(findings, file, 0, "cannot be read whole" + SystemWords(in.error()) + ": no message is converted",
                   "see that the file is not open in another program, then check again")
        .Is(FindingKind::kFileNotWhole);
  if (call_sign) return;
  // Met by a run that prints the call sign or signs with it.
  const SourceRead call_sign_read{file, 0, Taken::kValue, std::string(kCallSignKey)};
  if (blank_call_sign_line != 0) {
    NeedsAttention(findings, file, blank_call_sign_line,
                   "no $MYCALL: the line is blank after $MYCALL=, so pages and reports carry no call sign",
                   "write your call sign after $MYCALL= on this line")
        .Is(FindingKind::kNoCallSign)
        .About(call_sign_read);
  } else {
    NeedsAttention(findings, file, 0, "no $MYCALL: pages and reports carry no call sign",
                   "add a line $MYCALL= followed by your call sign")
        .Is(FindingKind::kNoCallSign)
        .About(call_sign_read);
  }
}

// The logs are reviewed separately, so one that cannot be opened does not keep the other from
// being looked at.
void ReviewLibraryLogs(const Station& station, Findings& findings) {
  ReviewLibraryLog(station, LibraryKind::kHtmlib, findings);
  ReviewLibraryLog(station, LibraryKind::kHtmlmid, findings);
}

// A line of packet.ini that looks meant for PUB_DIR but is none to the
// run (the key in small letters, or a blank before it), and the value the
// run would take from it were it written as the run reads one.
struct NearPublicDir {
  NumberedPiece piece;
  // Empty when the line gives no value even with its key put right.
  std::string meant;
};
std::optional<NearPublicDir> LineNearPublicDir(const Station& station) {
  HostTextFile text = OpenHostText(PacketIniPath(station));
  if (!text.stream.is_open()) return std::nullopt;
  for (NumberedPiece& piece : ReadNumberedPieces(text.stream, kPieceLimit)) {
    // PUB_DIR has to start a line to count, so the rest of an overlong line is not searched for
    // it.
    if (piece.continues_line) continue;
    const std::string_view line = piece.text;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    const std::size_t end = line.find_first_of("= \t\r\n", start);
    if (!platform::EqualIgnoringCase(line.substr(start, end - start), "PUB_DIR")) continue;
    // The key is written anew in capitals before the unchanged rest of the line, then read by the
    // run's own rule: " pub_dir=C:\PUB" is tried as "PUB_DIR=C:\PUB".
    std::string as_read = PublicDirLine("PUB_DIR" + std::string(line.substr(end))).value_or("");
    // erase throws for a position past the end, so npos is held to the size, where erase removes
    // nothing.
    as_read.erase(std::min(as_read.size(), as_read.find_first_of("\r\n")));
    // The first such line is the one told. The view named line looks into piece.text, so as_read
    // had to be finished as a string of its own before piece is moved away.
    return NearPublicDir{std::move(piece), std::move(as_read)};
  }
  return std::nullopt;
}

// ReadPublicDir has three answers that must be kept apart: no value at all when the file could not
// be read, an empty one when no line names the tree, and a path. Each case below returns before
// the next, so the later steps can rely on a path being there.
void ReviewPublicDir(const Station& station, Findings& findings) {
  std::string file = ShownPath(station, PacketIniPath(station));
  std::optional<Utf16Misfit> misfit;
  int line = 0;
  std::optional<std::string> public_dir = ReadPublicDir(station, &misfit, &line);
  if (misfit) return;  // the encoding review names the character and its line
  if (!public_dir) {
    NeedsAttention(findings, file, 0, "missing or unreadable: no 7plus file is announced",
                   "put Corvina's packet.ini back in the home folder, with a line PUB_DIR= naming the public "
                   "folder tree")
        .Is(FindingKind::kPacketIniMissing);
    return;
  }
  if (public_dir->empty()) {
    const std::string where =
        "7plus files are looked for in HTMLIB, HTMLMID and the folder Corvina starts Vellumix in, the home folder";
    // Before it is said that there is no PUB_DIR line, one that the run passes over is looked for,
    // so that the operator is pointed to the line he wrote.
    if (const std::optional<NearPublicDir> near = LineNearPublicDir(station)) {
      const std::string written = near->piece.text.substr(0, near->piece.text.find_first_of("\r\n"));
      const std::string& meant = near->meant;
      const std::string passed_over = Quoted(written) +
                                      " is passed over: only PUB_DIR in capitals, at the start of the line, names "
                                      "the public folder tree, so " + where;
      // The walk from the home folder reaches a tree that lies in it.
      const bool relative = platform::IsRelativePath(meant);
      // The two strings are joined as they are, which relies on home_dir ending with a separator.
      // When the folder is there, its files are found anyway and a note is enough.
      if (relative && platform::IsFolder(station.home_dir + meant)) {
        findings.Note(file, near->piece.line, passed_over + ", which holds " + meant + " too");
      } else {
        NeedsAttention(findings, file, near->piece.line, passed_over, "write the line as PUB_DIR=" + meant)
            .Is(FindingKind::kPublicDirNotAFolder);
      }
      return;
    }
    findings.Note(file, 0, "no PUB_DIR line: " + where);
    return;
  }
  // Leaves off the value's last character. The empty value was dealt with above, so size() - 1
  // cannot wrap round.
  const std::string folder = public_dir->substr(0, public_dir->size() - 1);
  // The run keeps blanks at the value's end as part of the folder's name.
  if (!folder.empty() && folder.back() == ' ') {
    NeedsAttention(findings, file, line,
                   "PUB_DIR=" + Quoted(folder) + " ends in a blank, which the run takes for part of the folder's "
                   "name: files there are not announced",
                   "take the blanks at the end of the line PUB_DIR= out")
        .Is(FindingKind::kPublicDirNotAFolder);
    // Ends here so that the same line is not also told as naming no folder.
    return;
  }
  // If the file cannot be read again, the value falls back to folder, the sizes are equal and no
  // cut is told.
  const std::string whole = WholePublicDir(station).value_or(folder);
  // The review does not stop at a cut value. It goes on with the shortened folder, since that is
  // where the run looks, so the same line may also be told as no folder.
  if (whole.size() > folder.size()) {
    NeedsAttention(findings, file, line,
                   "PUB_DIR=" + whole + " is " + std::to_string(whole.size()) +
                       " characters long, but the run reads only the first 79 characters of a line, so it looks "
                       "in PUB_DIR=" + folder,
                   "move the public folder tree to a folder with a shorter path, and name that in PUB_DIR=")
        .Is(FindingKind::kValueCut);
  }
  const bool relative = platform::IsRelativePath(folder);
  if (!relative) {
    if (platform::IsFolder(folder)) {
      findings.Note(file, line, "PUB_DIR=" + folder + " is the public folder tree");
    } else {
      NeedsAttention(findings, file, line, "PUB_DIR=" + folder + " is no folder: files there are not announced",
                     "make the folder " + folder + ", or correct the line PUB_DIR= in packet.ini")
          .Is(FindingKind::kPublicDirNotAFolder);
    }
    return;
  }
  // A run reads a relative PUB_DIR from the folder Corvina starts it in,
  // the home folder.
  const std::string from_home = station.home_dir + folder;
  // Shared by both outcomes below, which differ in whether the folder is there when started from
  // home.
  const std::string how = "PUB_DIR=" + folder + " is relative: a run reads it from the folder Corvina starts it in";
  if (platform::IsFolder(from_home)) {
    findings.Note(file, line, how + "; started in the home folder, that is " + ShownPath(station, from_home) +
                                  "\\, which is a folder");
  } else {
    NeedsAttention(findings, file, line,
                   how + ", and from the home folder that is " + ShownPath(station, from_home) +
                       "\\, which is no folder: files there are not announced",
                   "make the folder " + ShownPath(station, from_home) +
                       "\\, or give the whole path after PUB_DIR= in packet.ini")
        .Is(FindingKind::kPublicDirNotAFolder);
  }
}

// Looks for records that a cut-off run left among the waiting mail. It reads them and tells what
// the next run will do about them, but removes and finishes nothing itself.
void ReviewUnfinishedWork(const Station& station, Findings& findings) {
  const std::string folder = MailWaitingFolder(station);
  platform::Result<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!entries) {
    // A missing folder is told with the others; one that is there but
    // cannot be listed may hide a record that stops every run.
    if (platform::IsFolder(folder))
      NeedsAttention(findings, ShownPath(station, folder), 0,
                     "cannot be listed" + SystemWords(entries.error()) +
                         ": a record of unfinished work there cannot be seen",
                     "see that the folder can be read by the user Corvina runs as")
          .Is(FindingKind::kFolderUnlistable);
    return;
  }
  for (const platform::FolderEntry& entry : *entries) {
    // The folder also holds other files, so a file's name decides whether it is opened as a
    // record.
    if (entry.is_folder || !platform::IsOwnFileName(entry.name, platform::OwnFile::kRecord)) continue;
    const std::string path = folder + entry.name;
    // Read as the run reads it, whole.
    const platform::Result<IntentRecordReading> reading = ReadIntentRecord(path);
    // This is the one case that asks for the operator's attention, because an unreadable record
    // holds up every run, while the next run deals with the readable ones by itself.
    if (!reading) {
      NeedsAttention(findings, ShownPath(station, path), 0,
                     "a record of work a cut-off run had committed to, which cannot be read" +
                         SystemWords(reading.error()) + ": until it can, every run leaves its message as it came",
                     "open it in Notepad to see what it names, then delete it")
          .Is(FindingKind::kUnfinishedWork);
      // Goes on to the next file, as there may be several records and each is told on its own.
      continue;
    }
    switch (*reading) {
      case IntentRecordReading::kNotWhole:
        // Nothing had been committed to yet, so there is nothing to finish and the record is
        // simply cleared away.
        findings.Note(ShownPath(station, path), 0,
                      "a record a cut-off run left unfinished, naming no work: the next run removes it with the "
                      "other leftovers");
        break;
      // Both kinds name work that must be completed, and the operator is told the same for either.
      case IntentRecordReading::kPage:
      case IntentRecordReading::kLibraryMove:
        findings.Note(ShownPath(station, path), 0,
                      "a record of work a cut-off run had committed to: the next run finishes it (posts the "
                      "follow-ups of a page that went out, ends a library move) before it does anything else");
        break;
    }
  }
}

void ReviewFolders(const Station& station, Findings& findings) {
  struct NeededFolder {
    std::string path;
    // What the station goes without while the folder is unusable. It ends the finding's sentence,
    // and it is a view, so it must point to text that lives on, as the literals below do.
    std::string_view without;
  };
  const NeededFolder folders[] = {
      {WorkFolder(station), "no 7plus file is announced"},
      {MailFolderPath(station, MailFolder::kSend),
       "no plain-text copy or announcement is queued, and with ASCII=YES a bulletin goes out unconverted"},
      {MailFolderPath(station, MailFolder::kReceive), "with SYSTEM=YES or COPY=YES messages go out unconverted"},
  };
  for (const NeededFolder& folder : folders) {
    const std::string shown = ShownPath(station, folder.path);
    // Told in the cause's words and with the step a run's end gets.
    RunEnd end{Outcome::kFollowUpNotWritten, shown, 0, "", FolderNotThere(folder.path)};
    // Stays empty for a missing folder. For one that is there but takes no new file, it carries
    // the system's reason.
    std::string words;
    // Being there is not enough, since a run has to create files in these folders, so that is
    // asked too before a folder is told as present.
    if (platform::IsFolder(folder.path)) {
      const platform::Status may = platform::MayCreateIn(folder.path);
      if (may) {
        findings.Note(shown, 0, "present");
        continue;
      }
      // Changed before the finding is built, because both CauseWords and NextStepAfter go by
      // end.cause.
      end.cause = EndCause::kNoNewFile;
      words = ": " + may.error().words;
    }
    // Serves both cases, so a folder that is there but refuses new files is also told under
    // kFolderMissing; the cause's words tell the two apart.
    NeedsAttention(findings, shown, 0,
                   std::string(CauseWords(end.cause)) + words + ": " + std::string(folder.without),
                   NextStepAfter(station, end))
        .Is(FindingKind::kFolderMissing);
  }
}

}  // namespace vellumix::check
