// What vellumix-check tells the operator: one finding per line, each with
// the file it is about (and its line), and whether it needs attention.
#ifndef VELLUMIX_CHECK_FINDINGS_H_
#define VELLUMIX_CHECK_FINDINGS_H_

#include <string>
#include <string_view>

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

// Every finding, then a closing line that says whether any needs attention.
std::string FormatReport(const Findings& findings);

}  // namespace vellumix::check

#endif  // VELLUMIX_CHECK_FINDINGS_H_
