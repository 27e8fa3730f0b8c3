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

// Text from the station's files may hold control characters: they must not
// move the console's cursor.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

void Findings::Note(std::string_view file, int line, std::string_view text) {
  findings_.push_back({Severity::kNote, Printable(file), line, Printable(text)});
}

void Findings::Attention(std::string_view file, int line, std::string_view text) {
  findings_.push_back({Severity::kAttention, Printable(file), line, Printable(text)});
}

bool Findings::NeedAttention() const {
  return std::any_of(findings_.begin(), findings_.end(),
                     [](const Finding& f) { return f.severity == Severity::kAttention; });
}

std::string FormatFinding(const Finding& finding) {
  std::string head(finding.severity == Severity::kAttention ? kAttentionMark : kNoteMark);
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
    if (f.severity == Severity::kAttention) ++attention;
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
