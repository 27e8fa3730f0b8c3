// Why a run ended, and the record of what it decided on the way.
//
// A run always exits with status 0 and shows nothing, so the reasons are
// kept for whoever asks: vellumix-check hands the run an Explanations sink
// and prints what the run itself decided. A real run passes none.
#ifndef VELLUMIX_STATION_OUTCOME_H_
#define VELLUMIX_STATION_OUTCOME_H_

#include <functional>
#include <map>
#include <set>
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
// Each cause but kNone and kNotFound has fixed words that open the reason
// (CauseWords): the journal keeps only the reason, and its reader knows
// the cause again by them.
enum class EndCause {
  kNone,
  kFileMissing,             // a file the run reads: missing or unreadable
  kFolderMissing,           // a folder the run writes in
  kNotFound,                // the system found no such file or folder (in its own words)
  kUtf16Misfit,             // saved as UTF-16, with a character ANSI lacks
  kNoBlankTemplate,
  kTemplateCannotBeOpened,  // the template TEMPLATE names
  kEncoderFailed,           // the encoder library does not load, or wrote no whole encoding
  kPathTooLong,             // a folder path of the public tree
  kNoLineForFile,           // in the FILENAME.LST beside a 7plus file
  kConvertDeclined,         // CONVERT= and the trigger, read in the settings
};
constexpr EndCause kLastEndCause = EndCause::kConvertDeclined;

// The words a reason of `cause` opens with; empty for kNone, and for
// kNotFound, whose words are the system's.
std::string_view CauseWords(EndCause cause);
// kNotFound where the system found no such file or folder, else kNone.
EndCause CauseOf(const platform::SystemError& error);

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
};

// A text about a place, as the operator reads it: "file:line: text", with
// no line where there is none and no place where there is no file. How
// vellumix-check prints a finding and the run journal tells a run's end.
std::string LocatedText(std::string_view file, int line, std::string_view text);

// Thrown wherever the run ends early and caught where the run began. Open
// streams close themselves and pending files remove themselves on the way.
struct RunStopped {
  RunEnd end;
};
[[noreturn]] void EndRun(Outcome outcome, std::string file, std::string detail, int line = 0);
// An end with a cause: the detail is the cause's words followed by `rest`.
[[noreturn]] void EndRun(Outcome outcome, EndCause cause, std::string file, std::string_view rest, int line = 0);

// One decision of a run, told to the operator.
struct Explanation {
  bool attention = false;  // something the operator should put right
  std::string file;        // as the operator names it; empty where none
  int line = 0;            // 0 where there is none
  std::string text;
  // A change to the station the run has made (or, foretold, would make)
  // rather than a decision: a run that fails afterwards undoes it, so
  // vellumix-check tells it only of a run that ends well.
  bool effect = false;
};

class Explanations {
 public:
  void Note(std::string_view file, int line, std::string_view text);
  void Attention(std::string_view file, int line, std::string_view text);
  void Effect(std::string_view file, int line, std::string_view text);
  bool NeedAttention() const;
  const std::vector<Explanation>& all() const { return explanations_; }
  // A line of `file` the run read and went by: vellumix-check tells a
  // fault of the station as met by a message only where its run read it.
  void LineRead(std::string_view file, int line);
  std::set<int> LinesRead(std::string_view file) const;

 private:
  std::vector<Explanation> explanations_;
  std::map<std::string, std::set<int>, std::less<>> lines_read_;
};

// Where a run that is watched records; a run without a sink records nothing.
inline void Explain(Explanations* sink, std::string_view file, int line, std::string_view text) {
  if (sink != nullptr) sink->Note(file, line, text);
}
inline void ExplainEffect(Explanations* sink, std::string_view file, int line, std::string_view text) {
  if (sink != nullptr) sink->Effect(file, line, text);
}
inline void ExplainLineRead(Explanations* sink, std::string_view file, int line) {
  if (sink != nullptr) sink->LineRead(file, line);
}
inline void ExplainAttention(Explanations* sink, std::string_view file, int line, std::string_view text) {
  if (sink != nullptr) sink->Attention(file, line, text);
}

}  // namespace vellumix

#endif  // VELLUMIX_STATION_OUTCOME_H_
