// Text rules the host's C library gives: words, "KEY=value" lines, the
// two-digit year and the name clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_names.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

TEST(HostText, Words) {
  struct Case {
    std::string_view line;
    std::size_t most;
    std::vector<std::string_view> words;
  };
  const Case cases[] = {
      {"  go_7+. 001 of 001 FILE.ZIP\r\n", SIZE_MAX, {"go_7+.", "001", "of", "001", "FILE.ZIP"}},
      {"a\tb\vc\fd", SIZE_MAX, {"a", "b", "c", "d"}},
      {"one two three", 2, {"one", "two"}},
      {"", SIZE_MAX, {}},
      {" \t\n", SIZE_MAX, {}},
      {"word", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.line, c.most), c.words) << c.line;
}

TEST(HostText, SplitKeyValue) {
  struct Case {
    std::string piece;
    bool split;
    std::string_view key, value;
  };
  const Case cases[] = {
      {"SYSTEM=YES\n", true, "SYSTEM", "YES"},
      {"NEWLINE == YES\n", true, "NEWLINE", "YES"},
      {"PARAGRAPH NO\n", true, "PARAGRAPH", "NO"},
      {"COPY=\n", true, "COPY", ""},
      {"KEY", true, "KEY", ""},
      {"TEMPLATE = my page.htm\n", true, "TEMPLATE", "my page.htm"},
      {std::string("A=B\0C\n", 6), true, "A", "B"},
      {"=YES\n", false, "", ""},
      {" SYSTEM=YES\n", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    const auto split = SplitKeyValue(c.piece);
    ASSERT_EQ(split.has_value(), c.split);
    if (!split) continue;
    EXPECT_EQ(split->key, c.key);
    EXPECT_EQ(split->value, c.value);
  }
}

TEST(HostText, YearOfCentury) {
  const int cases[][2] = {{1980, 80}, {1999, 99}, {2000, 0}, {2026, 26}, {2099, 99}, {2100, 100}};
  for (const auto& c : cases) EXPECT_EQ(YearOfCentury(c[0]), c[1]) << c[0];
}

TEST(HostText, NameClockAt) {
  constexpr std::int64_t k1980 = 315532800;  // 1 January 1980, 00:00 UTC
  struct Case {
    std::int64_t clock;
    std::int32_t name_clock;
  };
  const Case cases[] = {
      {k1980, 0},
      {k1980 + 1, 1},
      {1797415872, 1481883072},  // 2026-12-16 10:11:12
      {k1980 + std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
      {k1980 + (std::int64_t{1} << 31), std::numeric_limits<std::int32_t>::min()},  // wraps as the host's long
      {k1980 - 1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(NameClockAt(c.clock), c.name_clock) << c.clock;
}

}  // namespace
struct FoldedSearch {
  std::string text;
  std::string_view part;
};

// Screening finds its marks with ContainsIgnoringCase: each case must give
// the answer of a search in a lower-cased copy.
TEST(ContainsIgnoringCase, AnswersAsASearchInALowerCasedCopy) {
  const FoldedSearch cases[] = {
      {"GO_7+ 001", "go_7+"},
      {"xx Go_Text yy", "go_text"},
      {"<HTML>", "<html>"},
      {"</Html", "</html>"},       // cut short at the end
      {"go_7", "go_7+"},           // shorter than the mark
      {"ggo_text", "go_text"},     // a false start just before
      {"g\xc7O_TEXT", "go_text"},  // a byte above 127 is not a letter
      {std::string("a\0<html>", 8), "<html>"},  // past a NUL
      {"", "<html>"},
      {"anything", ""},
      {"STOP_7+", "stop_7+"},
      {"\xe4<HTML>\xc4", "<html>"},
  };
  for (const FoldedSearch& c : cases)
    EXPECT_EQ(ContainsIgnoringCase(c.text, c.part), Contains(platform::LowerAscii(c.text), c.part)) << c.text;
  EXPECT_TRUE(ContainsIgnoringCase("xGO_TEXT", "go_text"));
  EXPECT_FALSE(ContainsIgnoringCase("go text", "go_text"));
}

// The page's library scan folds its pieces where they lie, a word at a
// time: each case must give what the copies LowerAscii(UpToNul(text)) give.
TEST(LowerAsciiUpToNul, AnswersAsTheCopiesDo) {
  const std::string cases[] = {
      "",
      "A",
      "ABCDEFG",
      "ABCDEFGH",
      "ABCDEFGHI",
      "..\\HTMLIB\\LOGO.GIF\">\n",
      // Around the letters: '@' and '[' below and above A-Z, '`' and '{'
      // around a-z, and bytes above 127 whose low bits fall in A-Z.
      "@AZ[`az{\xc1\xda\xc0\xdb\x80\xff\x7f\x41\x5a",
      std::string("ABC\0DEF", 7),
      std::string("\0ABCDEFGHIJ", 11),
      std::string("ABCDEFGHIJKLMN\0OP", 17),
      std::string("ABCDEFGHIJKLMNO\0", 16),
      std::string("ABCDEFGH\0\0IJKLMNOPQRSTUVWXYZ", 28),
      std::string("\x01\x01\x01\x01\x01\x01\x01\x01\x01\0X", 11),
      std::string(77, 'Q') + "<A HREF=\"..\\HTMLMID\\TUNE.MID\">",
  };
  for (const std::string& c : cases) {
    std::string folded = c;
    LowerAsciiUpToNul(folded);
    EXPECT_EQ(folded, platform::LowerAscii(UpToNul(c))) << c;
  }
  EXPECT_EQ(UpToNul(std::string_view("abc\0def", 7)), "abc");
  EXPECT_EQ(UpToNul(std::string(20, 'z')), std::string(20, 'z'));
}

}  // namespace vellumix
