// Why a run ended, and the record of what it decided on the way.
//
// A run always exits with status 0 and shows nothing, so the reasons are
// kept for whoever asks: vellumix-check hands the run an Explanations sink
// and prints what the run itself decided. A real run passes none.
#ifndef VELLUMIX_STATION_OUTCOME_H_
#define VELLUMIX_STATION_OUTCOME_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.h"

namespace vellumix {

// Every way a run ends. The first five are the run doing what the message
// and the settings ask; the rest are failures, after which the message
// goes out as it came.
enum class Outcome {
  kConverted,          // the page replaced the message
  kNotConverted,       // a subject mark or the convert decision keeps it as it is
  kBlockFound,         // a go_text block, an HTML page, or a 7plus part not announced
  kAnnounced,          // the information message is queued
  kNothingToAnnounce,  // the file, or its line in FILENAME.LST, is nowhere
  kStationBusy,
  kEarlierWorkUnfinished,  // a cut-off run's record cannot be finished yet
  kMessageUnreadable,
  kHeaderLineTooLong,
  kSettingsUnreadable,
  kProfileUnreadable,
  kNoTemplate,
  kPageNotWhole,
  kFollowUpNotWritten,
  kAnnouncementFailed,
  kUnexpected,  // out of memory and the like
};

bool IsFailure(Outcome outcome);
std::string_view OutcomeName(Outcome outcome);

// What the operator's next step after a run's end turns on beyond the
// outcome, carried with the end so that no one reads it from the words.
// Each cause but kNone has fixed words of the run's own that open the reason
// (CauseWords): the journal keeps only the reason, and its reader knows
// the cause again by them.
enum class EndCause {
  kNone,
  kFileMissing,             // a file the run reads: missing or unreadable
  kMissing,                 // the system found no such file or folder: one the run needs or writes in
  kNotAFolder,              // a file stands where the run needs a folder
  kUtf16Misfit,             // saved as UTF-16, with a character ANSI lacks
  kNoBlankTemplate,
  kTemplateCannotBeOpened,  // the template TEMPLATE names
  kEncoderFailed,           // the encoder library does not load, or wrote no whole encoding
  kPathTooLong,             // a folder path of the public tree
  kNoLineForFile,           // in the FILENAME.LST beside a 7plus file
  kConvertDeclined,         // CONVERT=NO, and the message is triggered
  kSubjectSlash,            // the subject starts with "/"
  kSubjectPlainText,        // the subject holds ^.txt or ^.cw
  kNotTriggered,            // CONVERT=YES, and no ^.htm nor a section for the addressee
  kConvertMisread,          // CONVERT= a yes in small letters, read as NO
  kNoNewFile,               // a folder that is there but takes no new file (no write permission)
  kBlankTemplateUnreadable, // the blank template the clock gave: there, but it cannot be opened
  kFolderInTheWay,          // a folder under the name of a file the run writes
};
constexpr EndCause kLastEndCause = EndCause::kFolderInTheWay;

// The words a reason of `cause` opens with; empty for kNone. A refusal of
// the system for a file or folder it finds nowhere is told as kMissing, in
// these words, not the system's: those change with the language of
// Windows, and the journal's reader must know the cause again.
std::string_view CauseWords(EndCause cause);

// Why a folder the run needs is not there, in the run's own words: a file
// stands in its place (kNotAFolder), or nothing does (kMissing).
EndCause FolderNotThere(std::string_view folder);

// An outcome with what explains it: the file it is about (as the operator
// names it, under the home folder), the line where there is one, a
// sentence that gives the value behind it, and the cause the operator's
// next step turns on.
struct RunEnd {
  Outcome outcome = Outcome::kConverted;
  std::string file;
  int line = 0;
  std::string detail;
  EndCause cause = EndCause::kNone;
  // What went wrong once the outcome stood, which does not change it: a
  // library log left as it stands, its uses uncounted. Each as a located
  // text ("htmlib.log: cannot be written: ..."), told after the reason.
  std::vector<std::string> afterwards = {};
  // What the cause is about where the next step names it: the addressee
  // that has no section of its own (kNotTriggered).
  std::string about = {};
};

// The rest of a kNotTriggered reason, naming the addressee whose section is
// missing; AboutInReason reads the addressee back from a reason so made.
std::string NoTriggerRest(std::string_view addressee);
std::string AboutInReason(EndCause cause, std::string_view reason);

// A text about a place, as the operator reads it: "file:line: text", with
// no line where there is none and no place where there is no file. How
// vellumix-check prints a finding and the run journal tells a run's end.
std::string LocatedText(std::string_view file, int line, std::string_view text);

// Names as the operator reads them in a sentence: "a", "a and b", "a, b and
// c"; past `shown` names, the first ones and how many more ("a, b, c and 4
// more").
std::string NamedInBrief(const std::vector<std::string>& names, std::size_t shown = 3);

// Thrown wherever the run ends early and caught where the run began. Open
// streams close themselves and pending files remove themselves on the way.
struct RunStopped {
  RunEnd end;
};
[[noreturn]] void EndRun(Outcome outcome, std::string file, std::string detail, int line = 0);
// An end with a cause: the detail is the cause's words followed by `rest`;
// `about` is what its next step names (RunEnd::about).
[[noreturn]] void EndRun(Outcome outcome, EndCause cause, std::string file, std::string_view rest, int line = 0,
                         std::string about = {});

// What a run took from a file it read, as a build tool records a step's
// inputs: the file as the operator names it, and of it the whole, one
// line, the value of one key, or the line a reading stopped at.
// vellumix-check tells a fault of the station as met by a message only
// where the message's run took what the fault lies in.
enum class Taken {
  kWholeFile,  // every line of it shapes what the run makes: a template, a fragment, a log
  kLine,       // one line, and what it says
  kPassedOver, // one line looked at and passed over: a section for another addressee
  kValue,      // the value of `key`, from `line` (0 where no line sets it)
  kStop,       // the line a reading stopped at, and nothing after it
  kFolder,     // a folder looked in: the start of the public tree's walk
};

struct SourceRead {
  std::string file;
  int line = 0;
  Taken taken = Taken::kWholeFile;
  std::string key;  // for kValue: the key as the file writes it ("$QTH")
  // For a fragment: the file and line whose name brought it in.
  std::string brought_by_file = {};
  int brought_by_line = 0;
};

// Whether a run that read `read` took what `about` (a fault's source) lies
// in: a file read whole meets every fault in it; a fault of a whole file is
// met by any reading of it; a fault of a line, value or stop by a reading
// of that line, value or stop. Files are compared without regard to case.
bool Meets(const SourceRead& read, const SourceRead& about);

// What kind of thing a finding or a run's decision tells, so that none
// is ever known by its words.
enum class FindingKind {
  kNone,              // a plain note of what was read or decided
  // The settings file.
  kSettingsLinePassedOver,  // a key in small letters, unknown, before a section, LOG outside [SETUP]
  kSettingsValueUnclear,    // a yes/no value that is neither YES nor NO
  kSectionNameCut,
  kSetupMisspelt,
  kSetupBelowAddressee,
  kTemplateNamedMissing,
  kLineTooLong,             // a line longer than the run reads as one
  kValueCut,                // a value longer than the run takes
  // Templates and fragments.
  kTemplateFolderMissing,
  kNoBlankTemplate,
  kUnknownName,
  kEmptyName,
  kFragmentLoop,
  kFragmentsTooDeep,
  kTextAgain,
  kNoText,
  // PERSONAL.TXT.
  kProfileMissing,
  kProfileLineSetsNothing,
  kNoCallSign,
  // Any file the run reads.
  kFileNotWhole,
  kUtf8Text,
  kUtf16Text,
  kUtf16Misfit,
  // Library logs and the files they count.
  kLogUnreadable,
  kLogNotWritable,
  kLogLineMalformed,
  kLogEntryGone,
  kLinkedFileMissing,
  // packet.ini and the public tree.
  kPacketIniMissing,
  kPublicDirNotAFolder,
  // Folders and records of the station.
  kFolderMissing,
  kFolderUnlistable,
  kUnfinishedWork,
  // The encoder library.
  kEncoder,
  // The run journal.
  kJournalRun,
  // A run's end, or what the page costs.
  kRunEnd,
  kLongOnTheAir,
  // The HOME given, or a file the check itself writes.
  kCheckArguments,
};

// One decision of a run, told to the operator; or, in vellumix-check, one
// finding.
struct Explanation {
  bool attention = false;  // something the operator should put right
  std::string file;        // as the operator names it; empty where none
  int line = 0;            // 0 where there is none
  std::string text;
  // A change to the station the run has made (or, foretold, would make)
  // rather than a decision: a run that fails afterwards undoes it, so
  // vellumix-check tells it only of a run that ends well.
  bool changes_station = false;
  FindingKind kind = FindingKind::kNone;
  // What in the station it lies in, where that is not its own file and
  // line read as a line (a file's fault of the whole file at line 0).
  std::optional<SourceRead> about = std::nullopt;
  // Another file it is about, as the operator names it: the template a
  // TEMPLATE= line names.
  std::string names = {};

  Explanation& Is(FindingKind k) {
    kind = k;
    return *this;
  }
  Explanation& About(SourceRead source) {
    about = std::move(source);
    return *this;
  }
  Explanation& Names(std::string other_file) {
    names = std::move(other_file);
    return *this;
  }
  // What it lies in: `about`, or else its own file and line.
  SourceRead Source() const;
};

class Explanations {
 public:
  // Each returns the entry just added, for its kind and source to be set.
  Explanation& Note(std::string_view file, int line, std::string_view text);
  Explanation& Attention(std::string_view file, int line, std::string_view text);
  Explanation& Change(std::string_view file, int line, std::string_view text);
  void Add(Explanation explanation);
  bool NeedAttention() const;
  const std::vector<Explanation>& all() const { return explanations_; }

  // What the run read and went by; each reading kept once.
  void Read(SourceRead read);
  const std::vector<SourceRead>& reads() const { return reads_; }
  // Whether the run read what `finding` lies in.
  bool ReadWhat(const Explanation& finding) const;

 private:
  std::vector<Explanation> explanations_;
  std::vector<SourceRead> reads_;
};

// Where a run that is watched records; a run without a sink records nothing.
inline void Explain(Explanations* sink, std::string_view file, int line, std::string_view text) {
  if (sink != nullptr) sink->Note(file, line, text);
}
inline void ExplainChange(Explanations* sink, std::string_view file, int line, std::string_view text) {
  if (sink != nullptr) sink->Change(file, line, text);
}
inline void ExplainAttention(Explanations* sink, std::string_view file, int line, std::string_view text,
                             FindingKind kind = FindingKind::kNone) {
  if (sink != nullptr) sink->Attention(file, line, text).Is(kind);
}
inline void ExplainRead(Explanations* sink, SourceRead read) {
  if (sink != nullptr) sink->Read(std::move(read));
}

}  // namespace vellumix

#endif  // VELLUMIX_STATION_OUTCOME_H_
