#include "check/findings.h"

#include <algorithm>

#include "platform/character_marks.h"

namespace vellumix::check {

std::string SystemWords(const platform::SystemError& error) {
  if (error.words.empty()) return {};
  return ": " + error.words;
}
namespace {

constexpr std::string_view kAttentionMark = "! ";
constexpr std::string_view kNoteMark = "  ";
constexpr std::string_view kFollowingIndent = "      ";

bool IsNumber(std::string_view word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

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
    // A number keeps the word after it on its line: "13 s", "2 h".
    if (IsNumber(text.substr(word_start, word_end - word_start)) && word_end + 1 < text.size() &&
        text[word_end + 1] != ' ') {
      word_end = text.find(' ', word_end + 1);
      if (word_end == std::string_view::npos) word_end = text.size();
    }
    std::string_view blanks = text.substr(i, word_start - i);
    std::string_view word = text.substr(word_start, word_end - word_start);
    i = word_end;
    // A character carried as a mark takes the columns of its letter and
    // code, and is never cut.
    const bool fits = column + blanks.size() + platform::ShownColumns(word) <= kConsoleWidth;
    const bool line_started = column > kFollowingIndent.size() && column > head.size();
    if (!fits && line_started && !blanks.empty() && platform::ShownColumns(word) <= room) {
      new_line();
      blanks.remove_prefix(1);  // the blank the break takes
    }
    out += blanks;
    column += blanks.size();
    while (column + platform::ShownColumns(word) > kConsoleWidth) {
      if (column < kConsoleWidth) {
        std::size_t part = platform::CutOutsideMarks(word, kConsoleWidth - column);
        while (part > 0 && column + platform::ShownColumns(word.substr(0, part)) > kConsoleWidth)
          part = platform::CutOutsideMarks(word, part - 1);
        if (part == 0 && column == kFollowingIndent.size()) part = word.size();  // nothing narrower to cut
        out += word.substr(0, part);
        column += platform::ShownColumns(word.substr(0, part));
        word.remove_prefix(part);
        if (word.empty()) break;
      }
      new_line();
    }
    out += word;
    column += platform::ShownColumns(word);
  }
  out += '\n';
  return out;
}

}  // namespace

Finding& NeedsAttention(Findings& findings, std::string_view file, int line, std::string_view what,
                        std::string_view step) {
  std::string text(what);
  text += ". ";
  text += kWhatToDo;
  text += step;
  if (!text.ends_with('.') && !text.ends_with('?')) text += '.';
  return findings.Attention(file, line, text);
}

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The letters to put in, take out or change to turn one word into the
// other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t change = diagonal + (Upper(a[i - 1]) == Upper(b[j - 1]) ? 0 : 1);
      row[j] = std::min({change, above + 1, row[j - 1] + 1});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::size_t LongestSharedRun(std::string_view a, std::string_view b) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) {
      std::size_t n = 0;
      while (i + n < a.size() && j + n < b.size() && Upper(a[i + n]) == Upper(b[j + n])) ++n;
      longest = std::max(longest, n);
    }
  return longest;
}

}  // namespace

std::optional<std::string> NearestName(std::string_view word, const std::vector<std::string_view>& known) {
  // A slip or two; in a short word, one.
  const std::size_t slips = word.size() <= 4 ? 1 : 2;
  std::optional<std::string> nearest;
  std::size_t best = slips + 1;
  for (std::string_view name : known) {
    if (name == word) continue;
    const std::size_t d = EditDistance(word, name);
    if (d < best) {
      best = d;
      nearest = std::string(name);
    }
  }
  if (nearest) return nearest;
  constexpr std::size_t kSharedRun = 4;
  std::size_t longest = kSharedRun - 1;
  for (std::string_view name : known) {
    if (name == word) continue;
    const std::size_t run = LongestSharedRun(word, name);
    if (run > longest && run < std::max(word.size(), name.size())) {
      longest = run;
      nearest = std::string(name);
    }
  }
  return nearest;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string SpotsInBrief(const std::vector<Spot>& spots) {
  std::vector<std::string> named;
  for (std::size_t i = 0; i < spots.size() && i < kToldOneByOne; ++i)
    named.push_back(spots[i].name + " (line " + std::to_string(spots[i].line) + ")");
  for (std::size_t i = named.size(); i < spots.size(); ++i) named.emplace_back();
  return NamedInBrief(named, kToldOneByOne);
}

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
