// What vellumix-check tells the operator: one finding per line, each with
// the file it is about (and its line), and whether it needs attention.
#ifndef VELLUMIX_CHECK_FINDINGS_H_
#define VELLUMIX_CHECK_FINDINGS_H_

#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "platform/system_error.h"
#include "station/outcome.h"

namespace vellumix::check {

// A finding is an explanation: the run records its decisions in the same
// form, so what a forecast of a run decided is printed as it stands.
using Finding = Explanation;
using Findings = Explanations;

// The console is 80 columns wide: a line holds at most 79 characters.
constexpr std::size_t kConsoleWidth = 79;

// One finding as printed: "! file:line: text" for one that needs attention,
// "  file:line: text" for a note, wrapped at blanks to kConsoleWidth with the
// following lines indented; other blanks are kept as they stand, and a word
// too long for a line goes on over the next, never cut.
std::string FormatFinding(const Finding& finding);

// Where the check meets a refusal itself (a folder it cannot list, a file
// it cannot read), the system's words as ": words", as a run's reason gives
// them; empty where there are none.
std::string SystemWords(const platform::SystemError& error);

// A finding that needs attention, told as what is wrong and then what the
// operator does about it: "... What to do: make the folder mail\send\."
// Returns it, for its kind and source to be set.
Finding& NeedsAttention(Findings& findings, std::string_view file, int line, std::string_view what,
                        std::string_view step);
// The words that lead to the next step in every finding marked !.
constexpr std::string_view kWhatToDo = "What to do: ";

// The known name nearest to `word` (capitals and small letters alike), for
// "did you mean": one a slip or two away, or failing that one that shares
// a run of four or more letters with it ($CALLSIGN and $MYCALL); nullopt
// when none is near.
std::optional<std::string> NearestName(std::string_view word, const std::vector<std::string_view>& known);

// A text as the operator wrote it, in double quotes: blanks at its ends
// show.
std::string Quoted(std::string_view text);

// One kind of finding met at many places of one file: each told at its line
// while they are few (kToldOneByOne), else summed up in one finding with how
// many there are and the first few (SpotsInBrief), so that a long file
// makes no long report.
struct Spot {
  int line = 0;
  std::string name;  // what stands there, as the finding names it
};
constexpr std::size_t kToldOneByOne = 3;
// "htmlib\a.gif (line 3), htmlib\b.gif (line 4), htmlib\c.gif (line 5) and 4997 more".
std::string SpotsInBrief(const std::vector<Spot>& spots);

// Every finding, then a closing line that says whether any needs attention.
std::string FormatReport(const Findings& findings);

}  // namespace vellumix::check

#endif  // VELLUMIX_CHECK_FINDINGS_H_
