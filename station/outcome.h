// Why a run ended, and the record of what it decided on the way.
//
// A run always exits with status 0 and shows nothing, so the reasons are
// kept for whoever asks: vellumix-check hands the run an Explanations sink
// and prints what the run itself decided. A real run passes none.
#ifndef VELLUMIX_STATION_OUTCOME_H_
#define VELLUMIX_STATION_OUTCOME_H_

#include <string>
#include <string_view>
#include <vector>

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

// An outcome with what explains it: the file it is about (as the operator
// names it, under the home folder), the line where there is one, and a
// sentence that gives the value behind it.
struct RunEnd {
  Outcome outcome = Outcome::kConverted;
  std::string file;
  int line = 0;
  std::string detail;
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

 private:
  std::vector<Explanation> explanations_;
};

// Where a run that is watched records; a run without a sink records nothing.
inline void Explain(Explanations* sink, std::string_view file, int line, std::string_view text) {
  if (sink != nullptr) sink->Note(file, line, text);
}
inline void ExplainEffect(Explanations* sink, std::string_view file, int line, std::string_view text) {
  if (sink != nullptr) sink->Effect(file, line, text);
}
inline void ExplainAttention(Explanations* sink, std::string_view file, int line, std::string_view text) {
  if (sink != nullptr) sink->Attention(file, line, text);
}

}  // namespace vellumix

#endif  // VELLUMIX_STATION_OUTCOME_H_
