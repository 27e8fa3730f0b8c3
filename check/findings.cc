#include "check/findings.h"

#include <algorithm>

namespace vellumix::check {

std::string SystemWords(const platform::SystemError& error) {
  if (error.words.empty()) return {};
  return ": " + error.words;
}
namespace {

constexpr std::string_view kAttentionMark = "! ";
constexpr std::string_view kNoteMark = "  ";
constexpr std::string_view kFollowingIndent = "      ";

// `text` laid into lines: the first after `head`, the rest after the
// indent, broken at a blank (which the break takes), every other blank
// kept, so that a text quoted from a file is shown exactly. A word longer
// than a line goes on over the next: a path is shown whole, never cut.
std::string Wrap(std::string_view head, std::string_view text) {
  std::string out(head);
  std::size_t column = head.size();
  const std::size_t room = kConsoleWidth - kFollowingIndent.size();
  auto new_line = [&] {
    out += '\n';
    out += kFollowingIndent;
    column = kFollowingIndent.size();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    // The blanks before the next word, then the word.
    std::size_t word_start = text.find_first_not_of(' ', i);
    if (word_start == std::string_view::npos) break;
    std::size_t word_end = text.find(' ', word_start);
    if (word_end == std::string_view::npos) word_end = text.size();
    std::string_view blanks = text.substr(i, word_start - i);
    std::string_view word = text.substr(word_start, word_end - word_start);
    i = word_end;
    const bool fits = column + blanks.size() + word.size() <= kConsoleWidth;
    const bool line_started = column > kFollowingIndent.size() && column > head.size();
    if (!fits && line_started && !blanks.empty() && word.size() <= room) {
      new_line();
      blanks.remove_prefix(1);  // the blank the break takes
    }
    out += blanks;
    column += blanks.size();
    while (column + word.size() > kConsoleWidth) {
      if (column < kConsoleWidth) {
        const std::size_t part = kConsoleWidth - column;
        out += word.substr(0, part);
        word.remove_prefix(part);
      }
      new_line();
    }
    out += word;
    column += word.size();
  }
  out += '\n';
  return out;
}

}  // namespace

std::string FormatFinding(const Finding& finding) {
  return Wrap(finding.attention ? kAttentionMark : kNoteMark, LocatedText(finding.file, finding.line, finding.text));
}

std::string FormatReport(const Findings& findings) {
  std::string out;
  int attention = 0;
  for (const Finding& f : findings.all()) {
    out += FormatFinding(f);
    if (f.attention) ++attention;
  }
  if (attention == 0) {
    out += "Nothing needs attention.\n";
  } else {
    out += std::to_string(attention) + (attention == 1 ? " finding needs" : " findings need") +
           " attention (marked !).\n";
  }
  return out;
}

}  // namespace vellumix::check
