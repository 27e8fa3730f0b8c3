// What vellumix-check tells the operator: one finding per line, each with
// the file it is about (and its line), and whether it needs attention.
#ifndef VELLUMIX_CHECK_FINDINGS_H_
#define VELLUMIX_CHECK_FINDINGS_H_

#include <string>
#include <string_view>
#include <vector>

namespace vellumix::check {

enum class Severity { kNote, kAttention };

struct Finding {
  Severity severity = Severity::kNote;
  std::string file;  // as the operator names it, under the home folder
  int line = 0;      // 0 where there is none
  std::string text;
};

class Findings {
 public:
  void Note(std::string_view file, int line, std::string_view text);
  void Attention(std::string_view file, int line, std::string_view text);
  bool NeedAttention() const;
  const std::vector<Finding>& all() const { return findings_; }

 private:
  std::vector<Finding> findings_;
};

// The console is 80 columns wide: a line holds at most 79 characters.
constexpr std::size_t kConsoleWidth = 79;

// One finding as printed: "! file:line: text" for one that needs attention,
// "  file:line: text" for a note, wrapped at blanks to kConsoleWidth with the
// following lines indented; a word too long for a line is cut.
std::string FormatFinding(const Finding& finding);

// Every finding, then a closing line that says whether any needs attention.
std::string FormatReport(const Findings& findings);

}  // namespace vellumix::check

#endif  // VELLUMIX_CHECK_FINDINGS_H_
