#include "check/findings.h"

#include <algorithm>

namespace vellumix::check {
namespace {

constexpr std::string_view kAttentionMark = "! ";
constexpr std::string_view kNoteMark = "  ";
constexpr std::string_view kFollowingIndent = "      ";

// Words of `text` laid into lines: the first after `head`, the rest after
// the indent.
std::string Wrap(std::string_view head, std::string_view text) {
  std::string out(head);
  std::size_t column = head.size();
  std::size_t i = 0;
  bool line_has_word = !head.empty() && head.back() != ' ';
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    if (end == i) break;
    std::string_view word = text.substr(i, end - i);
    i = end;
    std::size_t needed = (line_has_word ? 1 : 0) + word.size();
    if (column + needed > kConsoleWidth && column > kFollowingIndent.size()) {
      out += '\n';
      out += kFollowingIndent;
      column = kFollowingIndent.size();
      line_has_word = false;
    }
    if (line_has_word) {
      out += ' ';
      ++column;
    }
    std::size_t room = kConsoleWidth - column;
    out += word.substr(0, room);
    column += std::min(room, word.size());
    line_has_word = true;
  }
  out += '\n';
  return out;
}

}  // namespace

std::string FormatFinding(const Finding& finding) {
  std::string head(finding.attention ? kAttentionMark : kNoteMark);
  std::string text;
  if (!finding.file.empty()) {
    text = finding.file;
    if (finding.line > 0) text += ":" + std::to_string(finding.line);
    text += ": ";
  }
  text += finding.text;
  return Wrap(head, text);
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
