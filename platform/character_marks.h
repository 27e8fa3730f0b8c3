// A character the station's Windows-1252 text has no byte for (a Greek or
// Polish letter in a file saved as "Unicode"), carried through that text to
// the output that may show it. The text holds a mark: ESC, the character's
// code as "U+0393", ESC. Whoever writes the text out turns each mark into
// the letter with its code in brackets ("Γ (U+0393)") where the output can
// show the letter, and into the code alone where it cannot (a file, the
// journal, a pipe whose code page lacks it).
#ifndef VELLUMIX_PLATFORM_CHARACTER_MARKS_H_
#define VELLUMIX_PLATFORM_CHARACTER_MARKS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vellumix::platform {

// "U+0393", "U+1F600": the code as the operator looks it up.
std::string CodeName(char32_t code);

// The mark for `code` in a station text.
std::string CharacterMark(char32_t code);

// The text with each mark written as its code alone.
std::string WithCodesAlone(std::string_view text);

// Whether a character is worth showing as a letter: not a control
// character, nor half of a surrogate pair, nor beyond Unicode.
bool IsShowableLetter(char32_t code);

// Calls plain(text) for each run of text between marks, and mark(code) for
// each mark, in their order.
template <typename Plain, typename Mark>
void ForEachPart(std::string_view text, Plain plain, Mark mark);

// The columns the text takes at most once its marks are written out (each
// as its letter, a blank and the code in brackets).
std::size_t ShownColumns(std::string_view text);

// Where a mark that covers byte `at` of `text` starts, or `at` itself when
// no mark covers it: a text cut there keeps every mark whole.
std::size_t CutOutsideMarks(std::string_view text, std::size_t at);

// --- The reading of a mark, for the template above.
constexpr char kMarkEnds = '\x1B';
// The mark that starts at `text[at]`: its length and code; length 0 when
// none starts there.
struct MarkAt {
  std::size_t length = 0;
  char32_t code = 0;
};
MarkAt ReadMark(std::string_view text, std::size_t at);

template <typename Plain, typename Mark>
void ForEachPart(std::string_view text, Plain plain, Mark mark) {
  std::size_t start = 0;
  for (std::size_t at = text.find(kMarkEnds); at != std::string_view::npos; at = text.find(kMarkEnds, at)) {
    const MarkAt found = ReadMark(text, at);
    if (found.length == 0) {
      ++at;
      continue;
    }
    if (at > start) plain(text.substr(start, at - start));
    mark(found.code);
    at += found.length;
    start = at;
  }
  if (start < text.size()) plain(text.substr(start));
}

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_CHARACTER_MARKS_H_
