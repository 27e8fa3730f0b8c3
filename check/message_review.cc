// What a run would do with one message, found by the run's own steps; the
// steps that would write (the page, follow-ups, library moves, the
// announcement) are only told.
#include "check/review.h"
#include "driver/page_assembly.h"
#include "driver/run.h"
#include "driver/settings.h"
#include "library/library_folders.h"
#include "library/library_log.h"
#include "library/reference_scanner.h"
#include "platform/platform.h"
#include "run/mail_files.h"
#include "run/station_profile.h"
#include "sevenplus/publish.h"

namespace vellumix::check {
namespace {

constexpr std::string_view kSetup = "SETUP";

struct MessageWalk {
  RunState& state;
  Findings& findings;
  std::string file;  // the message as named
};

// A run takes its home from the message's path, not from HOME.
void CompareHomes(MessageWalk& walk) {
  RunState probe;
  FormMessagePath(probe, walk.state.MessagePath);
  if (probe.MessagePath != walk.state.MessagePath) {
    walk.findings.Attention(walk.file, 0,
                            "the path holds a blank: the host's command line is cut at its last blank, "
                            "so a run would open " + probe.MessagePath);
  }
  auto run_home = platform::IdentifyFolder(probe.HomeDir.empty() ? "." : probe.HomeDir);
  auto given_home = platform::IdentifyFolder(walk.state.HomeDir.empty() ? "." : walk.state.HomeDir);
  if (!run_home || !given_home || *run_home != *given_home)
    walk.findings.Attention(walk.file, 0,
                            "a run takes its home folder from the message's path (" +
                                (probe.HomeDir.empty() ? std::string(".") : probe.HomeDir) +
                                "), which is not HOME: this review uses HOME");
}

void ExplainSevenPlus(MessageWalk& walk) {
  RunState& state = walk.state;
  switch (DecideSevenPlusBlock(state)) {
    case SevenPlusOutcome::kInfoFile:
      walk.findings.Note(walk.file, 0, "carries a 7plus part of an info file (" + state.SevenPlusFileName +
                                           "): goes out unconverted, nothing is announced");
      return;
    case SevenPlusOutcome::kLaterPart:
      walk.findings.Note(walk.file, 0, "carries part " + state.SevenPlusPart + " of the 7plus file " +
                                           state.SevenPlusFileName +
                                           ": goes out unconverted; only part 001 is announced");
      return;
    case SevenPlusOutcome::kAnnounce:
      break;
  }
  walk.findings.Note(walk.file, 0, "carries part 001 of the 7plus file " + state.SevenPlusFileName +
                                       ": goes out unconverted, and the file is announced if it is found");
  FileSearch search;
  bool ready = false;
  try {
    ready = PrepareAnnouncement(state, search);
  } catch (const RunEnds&) {
    std::string packet = HomePath(state, "packet.ini");
    walk.findings.Attention(walk.file, 0,
                            !platform::Exists(packet)
                                ? "nothing is announced: packet.ini is missing"
                                : search.Found ? "nothing is announced: the FILENAME.LST beside " +
                                                     search.FoundPath + " cannot be read"
                                               : "nothing is announced: the public tree could not be searched");
    return;
  }
  if (!search.Found) {
    walk.findings.Attention(walk.file, 0,
                            "nothing is announced: " + state.Published.name +
                                " is in none of HTMLIB, HTMLMID or the PUB_DIR tree");
    return;
  }
  if (!ready) {
    walk.findings.Attention(walk.file, 0,
                            "nothing is announced: the FILENAME.LST beside " + search.FoundPath +
                                " has no line for " + state.Published.name);
    return;
  }
  walk.findings.Note(walk.file, 0,
                     "announces " + search.FoundPath + " (folder " + state.Published.folder + ", \"" +
                         state.Published.description + "\") to " + state.Header.TO +
                         ": \"Zap Information file.\" queued in mail\\send");
  if (!platform::IsFolder(HomePath(state, "TEMP")))
    walk.findings.Attention("TEMP\\", 0, "missing: the announcement cannot be encoded, nothing is queued");
}

// The subject mark and what the settings file makes of this addressee.
bool ExplainDecision(MessageWalk& walk) {
  RunState& state = walk.state;
  switch (ReadSubjectMark(state.Header.SUBJECT)) {
    case SubjectMark::kSlash:
      walk.findings.Note(walk.file, 4, "the subject starts with /: never converted");
      return false;
    case SubjectMark::kPlainText:
      walk.findings.Note(walk.file, 4, "the subject holds ^.txt or ^.cw: never converted");
      return false;
    case SubjectMark::kTrigger:
      walk.findings.Note(walk.file, 4, "the subject holds ^.htm: the trigger is set off, the mark taken off");
      break;
    case SubjectMark::kNone:
      walk.findings.Note(walk.file, 4, "the subject has no ^.htm: no trigger unless " + state.Header.TO +
                                           " has a section in the settings");
      break;
  }
  ApplySubjectMarks(state);
  std::string settings = ShownPath(state, SettingsPath(state));
  int line = 1;
  std::string read;
  bool whole = ReadSettingsFile(state, [&](std::string_view piece, bool goes_on) {
    SettingsLine kind = ClassifySettingsLine(piece);
    if (kind.kind == SettingsLineKind::kSection) {
      std::string name(kind.section);
      if (!goes_on) {
        walk.findings.Note(settings, line,
                           "reading stops at [" + name + "]: the message is triggered and [" + name +
                               "] is neither [SETUP] nor the addressee's");
      } else if (state.Settings.SectionActive) {
        read += (read.empty() ? "" : ", ") + ("[" + name + "] line " + std::to_string(line));
        if (name != kSetup || platform::EqualIgnoringCase(state.Header.TO, kSetup))
          walk.findings.Note(settings, line,
                             "[" + name + "] is the addressee's section: it sets off the trigger");
      }
    }
    if (!piece.empty() && piece.back() == '\n') ++line;
  });
  if (!whole) {
    walk.findings.Attention(settings, 0, "cannot be read whole: the message goes out unconverted");
    return false;
  }
  const ConverterSettings& s = state.Settings;
  walk.findings.Note(settings, 0, "sections read: " + (read.empty() ? std::string("none") : read));
  std::string rule = std::string("CONVERT=") + (s.CONVERT ? "YES" : "NO") + " and " +
                     (s.Triggered ? "triggered" : "not triggered");
  if (!WillConvert(s)) {
    walk.findings.Note(walk.file, 0, "not converted: " + rule + (s.CONVERT ? "" : " (CONVERT=NO converts only "
                                                                                  "messages without a trigger)"));
    return false;
  }
  walk.findings.Note(walk.file, 0, "converted: " + rule);
  return true;
}

void ExplainTemplate(MessageWalk& walk, const std::string& path) {
  const RunState& state = walk.state;
  std::string shown = ShownPath(state, path);
  if (state.Settings.TemplateChosen) {
    walk.findings.Note(shown, 0, "the template, as TEMPLATE names it");
  } else {
    walk.findings.Note(shown, 0, "the template: the first blank one from the next second of the clock (" +
                                     state.Stamp.SS + ")");
  }
}

void ExplainFollowUps(MessageWalk& walk) {
  RunState& state = walk.state;
  const ConverterSettings& s = state.Settings;
  bool receive = platform::IsFolder(HomePath(state, "mail\\receive"));
  bool send = platform::IsFolder(HomePath(state, "mail\\send"));
  auto tell = [&](bool wanted, bool folder_there, std::string_view folder, const std::string& what) {
    if (!wanted) return;
    if (folder_there) {
      walk.findings.Note(std::string(folder), 0, "receives " + what);
    } else {
      walk.findings.Attention(std::string(folder), 0,
                              "missing, so " + what + " cannot be written: the message goes out unconverted");
    }
  };
  tell(s.SYSTEM, receive, "mail\\receive\\", "a \"Vellumix Report\" naming the addressee and template (SYSTEM)");
  tell(s.COPY, receive, "mail\\receive\\", "a copy of the page (COPY)");
  // WritePageText has named the type by the rule the re-send uses.
  bool bulletin = state.Header.TYPE == "Bulletin";
  tell(s.ASCII && bulletin, send, "mail\\send\\", "the bulletin again as plain text, marked ^.txt (ASCII)");
  if (s.ASCII && !bulletin) walk.findings.Note(walk.file, 0, "ASCII=YES, but no bulletin: no plain-text copy");
  if (!s.SYSTEM && !s.COPY && !s.ASCII) walk.findings.Note(walk.file, 0, "no follow-up messages");
}

void ExplainLibraryUses(MessageWalk& walk, const std::string& page) {
  const RunState& state = walk.state;
  platform::InputStream in = platform::InputStream::FromText(page);  // read back as the run reads its page
  std::vector<LibraryReference> references = FindLibraryReferences(in);
  if (references.empty()) walk.findings.Note(walk.file, 0, "the page links to no library file");
  // Looks only: a listing here removes nothing.
  LibraryFolders folders(LibraryFolders::Leftovers::kKeep);
  for (const LibraryReference& reference : references) {
    std::string log = ShownPath(state, LibraryLogPath(state, reference.kind));
    if (!NameStaysInLibrary(reference.name)) {
      walk.findings.Note(log, 0, "the link to " + reference.name + " reaches outside the library: passed over");
      continue;
    }
    std::string library_file = LibraryPath(state, reference.kind, reference.name);
    std::string shown = ShownPath(state, library_file);
    if (folders.Has(library_file)) {
      walk.findings.Note(log, 0, "counts a use of " + shown);
    } else if (std::optional<std::string> arrived = FindArrivedFile(state, folders, reference.name)) {
      walk.findings.Note(log, 0, "moves " + ShownPath(state, *arrived) + " to " + shown +
                                     " (a report tells the operator) and counts its first use");
    } else {
      walk.findings.Attention(log, 0, "the page links to " + shown +
                                          ", which is not in the library, 7decode or htmstore: not counted, "
                                          "and the link shows nothing");
    }
  }
}

// The page as the run writes it, into a string in place of mail\.
std::optional<std::string> MakePage(MessageWalk& walk) {
  RunState& state = walk.state;
  platform::InputStream template_stream;
  try {
    template_stream = OpenTemplate(state);
  } catch (const RunEnds&) {
    walk.findings.Attention(state.Settings.TemplateChosen ? ShownPath(state, state.Settings.TemplatePath)
                                                          : std::string("template\\"),
                            0,
                            state.Settings.TemplateChosen
                                ? "the template cannot be opened: the message goes out unconverted"
                                : "no blank template exists: the message goes out unconverted");
    return std::nullopt;
  }
  ExplainTemplate(walk, state.Settings.TemplatePath);
  std::string page;
  {
    platform::OutputStream out = platform::OutputStream::IntoText(page);
    WritePageText(state, template_stream, out);
    if (!out.Close()) state.PageFailed = true;
  }
  if (state.PageFailed) {
    walk.findings.Attention(walk.file, 0, "the page could not be made whole: the message goes out unconverted");
    return std::nullopt;
  }
  walk.findings.Note(walk.file, 0, "the page replaces the message; its subject: " + state.Header.SUBJECT +
                                       (state.Settings.TRIGGER ? " ^.htm" : ""));
  return page;
}

}  // namespace

void ReviewMessage(std::string_view home, std::string_view message, Findings& findings, std::string* page) {
  RunState state = StateForHome(home);
  state.MessagePath = std::string(message);
  MessageWalk walk{state, findings, ShownPath(state, message)};
  CompareHomes(walk);
  try {
    Block block = FindClosedBlock(state);
    switch (block) {
      case Block::kSevenPlus: ExplainSevenPlus(walk); return;
      case Block::kText:
        findings.Note(walk.file, 0, "holds a go_text ... stop_text block: goes out unconverted");
        return;
      case Block::kHtml:
        findings.Note(walk.file, 0, "holds an HTML page (<html> ... </html>): goes out unconverted");
        return;
      case Block::kNone: break;
    }
    state.MessageStream.Close();
    MakeDateStamp(state);
    ReadMessageHeader(state);
  } catch (const RunEnds&) {
    findings.Attention(walk.file, 0, "cannot be read: the run leaves it as it is");
    return;
  }
  try {
    if (!ExplainDecision(walk)) return;
  } catch (const RunEnds&) {
    return;  // a subject mark: told already
  }
  try {
    LoadStationProfile(state);
  } catch (const RunEnds&) {
    findings.Attention("PERSONAL.TXT", 0, "missing or unreadable: the message goes out unconverted");
    return;
  }
  std::optional<std::string> made = MakePage(walk);
  if (!made) return;
  ExplainFollowUps(walk);
  ExplainLibraryUses(walk, *made);
  if (page != nullptr) *page = std::move(*made);
}

}  // namespace vellumix::check
