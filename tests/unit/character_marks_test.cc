// A character the station's Windows-1252 text has no byte for, carried as a
// mark to the writer that shows it: read back whole, and nothing else in a
// text taken for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/findings.h"
#include "platform/character_marks.h"

namespace vellumix::platform {
namespace {

TEST(CharacterMarks, AreWrittenAsTheirCodeAloneAndNothingElseIsTouched) {
  struct Case {
    const char* what;
    std::string text;
    std::string codes_alone;
  };
  const Case cases[] = {
      {"a Greek letter", "it holds " + CharacterMark(0x393) + ", which", "it holds U+0393, which"},
      {"beyond the first plane", CharacterMark(0x1F600) + CharacterMark(0x141), "U+1F600U+0141"},
      {"no mark", "M\xFCnchen \x80", "M\xFCnchen \x80"},
      {"an escape in a file's text", "a\x1B[1mb\x1B", "a\x1B[1mb\x1B"},
      {"too few digits", "\x1BU+41\x1B", "\x1BU+41\x1B"},
      {"too many digits", "\x1BU+1234567\x1B", "\x1BU+1234567\x1B"},
      {"small letters", "\x1BU+03a3\x1B", "\x1BU+03a3\x1B"},
      {"never closed", "\x1BU+0393 and on", "\x1BU+0393 and on"},
      {"a stray escape before a mark", "\x1B" + CharacterMark(0x393), "\x1BU+0393"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithCodesAlone(c.text), c.codes_alone) << c.what;
}

TEST(CharacterMarks, TakeTheColumnsOfLetterAndCodeAndAreNeverCut) {
  const std::string text = "ab" + CharacterMark(0x393) + "cd";
  EXPECT_EQ(ShownColumns(text), 14u);  // "ab", the letter, " (U+0393)", "cd"
  const std::size_t mark_start = 2;
  for (std::size_t at = mark_start + 1; at < mark_start + CharacterMark(0x393).size(); ++at)
    EXPECT_EQ(CutOutsideMarks(text, at), mark_start) << at;
  EXPECT_EQ(CutOutsideMarks(text, 1), 1u);
  EXPECT_EQ(CutOutsideMarks(text, mark_start), mark_start);
  EXPECT_EQ(CutOutsideMarks(text, text.size() - 1), text.size() - 1);
}

TEST(CharacterMarks, ShowOnlyLetters) {
  for (char32_t control : {0x00, 0x1F, 0x7F, 0x80, 0x9F, 0xD800, 0x110000}) EXPECT_FALSE(IsShowableLetter(control));
  for (char32_t letter : {0x41, 0xA0, 0x393, 0x416, 0x1F600}) EXPECT_TRUE(IsShowableLetter(letter));
}

// A finding wrapped to the console's width counts a mark as what it shows.
TEST(CharacterMarks, AFindingWrapsByWhatTheConsoleShows) {
  check::Finding finding{true, "PERSONAL.TXT", 2,
                         "saved as Unicode (UTF-16), it holds " + CharacterMark(0x393) +
                             ", which ANSI (Windows-1252) has no byte for, so the file is not used"};
  const std::string printed = check::FormatFinding(finding);
  std::size_t start = 0;
  while (start < printed.size()) {
    const std::size_t end = printed.find('\n', start);
    const std::string line = printed.substr(start, end - start);
    EXPECT_LE(ShownColumns(line), check::kConsoleWidth) << printed;
    start = end + 1;
  }
  EXPECT_NE(printed.find(CharacterMark(0x393)), std::string::npos) << printed;
}

}  // namespace
}  // namespace vellumix::platform
