#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "check/findings.h"
#include "tests/support/case_name.h"

namespace vellumix::check {
namespace {

struct FormatCase {
  const char* what;
  Finding finding;
  std::string printed;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.what; }

class FormatFindingTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFindingTest, PrintsOneFindingWithinTheConsole) {
  EXPECT_EQ(FormatFinding(GetParam().finding), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFindingTest,
    ::testing::Values(
        FormatCase{"a note on a line of a file", {false, "PERSONAL.TXT", 3, "sets $QTH"},
                   "  PERSONAL.TXT:3: sets $QTH\n"},
        FormatCase{"needing attention, without a line", {true, "TEMP\\", 0, "missing"}, "! TEMP\\: missing\n"},
        FormatCase{"without a file", {false, "", 0, "no file"}, "  no file\n"},
        // Wrapped at the last blank that keeps the line within 79 characters.
        FormatCase{"wrapped at the last blank that fits", {false, "f", 1, std::string(70, 'a') + " bbbb cccc"},
                   "  f:1: " + std::string(70, 'a') + "\n      bbbb cccc\n"},
        // A word longer than a line goes on over the next: a path is shown whole.
        FormatCase{"a word longer than a line", {false, "f", 0, std::string(100, 'x')},
                   "  f: " + std::string(74, 'x') + "\n      " + std::string(26, 'x') + "\n"},
        FormatCase{"a word over three lines", {false, "f", 0, "a " + std::string(160, 'x')},
                   "  f: a " + std::string(72, 'x') + "\n      " + std::string(73, 'x') + "\n      " +
                       std::string(15, 'x') + "\n"},
        // Blanks within a text are kept; a break takes one of them.
        FormatCase{"blanks within a text kept", {false, "m", 0, "subject: \"Hello  ^.htm\""},
                   "  m: subject: \"Hello  ^.htm\"\n"},
        // A number and the word after it stay on one line.
        FormatCase{"a number keeps its unit", {false, "m", 0, std::string(70, 'a') + " 13 s"},
                   "  m: " + std::string(70, 'a') + "\n      13 s\n"},
        FormatCase{"a break takes one of two blanks", {false, "m", 0, std::string(68, 'a') + " \"Hi  ^.htm\""},
                   "  m: " + std::string(68, 'a') + " \"Hi\n       ^.htm\"\n"}),
    vellumix::testing::NameFromWhat());

TEST(Findings, NeedAttentionOnlyWithAnAttentionFinding) {
  Findings findings;
  findings.Note("a", 0, "fine");
  EXPECT_FALSE(findings.NeedAttention());
  EXPECT_EQ(FormatReport(findings), "  a: fine\nNothing needs attention.\n");
  findings.Attention("b", 2, "bad");
  EXPECT_TRUE(findings.NeedAttention());
  EXPECT_EQ(FormatReport(findings), "  a: fine\n! b:2: bad\n1 finding needs attention (marked !).\n");
}

TEST(Findings, ControlCharactersFromFilesArePrintedHarmlessly) {
  Findings findings;
  findings.Note("x\ty", 0, "a\x1b[2Jb\r");
  EXPECT_EQ(FormatFinding(findings.all().front()), "  x?y: a?[2Jb?\n");
}

TEST(Findings, AttentionEndsWithWhatToDo) {
  Findings findings;
  NeedsAttention(findings, "TEMP\\", 0, "missing", "make the folder TEMP\\");
  NeedsAttention(findings, "f", 2, "a slip", "did you mean X?");
  EXPECT_EQ(FormatReport(findings),
            "! TEMP\\: missing. What to do: make the folder TEMP\\.\n"
            "! f:2: a slip. What to do: did you mean X?\n"
            "2 findings need attention (marked !).\n");
}

// "Did you mean": the known name a slip or two away, or one sharing a run
// of four letters; none where nothing is near.
struct NearCase {
  const char* word;
  std::vector<std::string_view> known;
  std::optional<std::string> meant;
};

TEST(NearestName, IsTheNameMeant) {
  const std::vector<std::string_view> keys{"TEMPLATE", "LOG", "CONVERT", "TRIGGER", "SYSTEM", "COPY", "ASCII"};
  const std::vector<std::string_view> variables{"MYCALL", "1STNAME", "QTH", "QRA", "SUBJECT", "TEXT", "DATA"};
  const NearCase cases[] = {
      {"TEMPLTE", keys, "TEMPLATE"},       // a letter left out
      {"TEMPLATES", keys, "TEMPLATE"},     // one put in
      {"COPPY", keys, "COPY"},
      {"SYSTME", keys, "SYSTEM"},          // two changed
      {"convert", keys, "CONVERT"},        // small letters are alike
      {"CALLSIGN", variables, "MYCALL"},   // a run of four letters shared
      {"SUBJ", variables, "SUBJECT"},      // three letters short, but its four are the name's
      {"QTA", variables, "QTH"},           // short words take one slip
      {"COLOUR", keys, std::nullopt},
      {"FOOTER", variables, std::nullopt},
  };
  for (const NearCase& c : cases) EXPECT_EQ(NearestName(c.word, c.known), c.meant) << c.word;
}

// Many places of one kind are named in brief: all of a few, the first few
// of many with how many more.
TEST(SpotsInBrief, NamesTheFirstFewAndCountsTheRest) {
  const std::pair<std::vector<Spot>, std::string> cases[] = {
      {{{3, "a"}}, "a (line 3)"},
      {{{3, "a"}, {9, "b"}}, "a (line 3) and b (line 9)"},
      {{{3, "a"}, {4, "b"}, {5, "c"}}, "a (line 3), b (line 4) and c (line 5)"},
      {{{3, "a"}, {4, "b"}, {5, "c"}, {6, "d"}}, "a (line 3), b (line 4), c (line 5) and 1 more"},
      {{{3, "a"}, {4, "b"}, {5, "c"}, {6, "d"}, {7, "e"}}, "a (line 3), b (line 4), c (line 5) and 2 more"},
  };
  for (const auto& [spots, told] : cases) EXPECT_EQ(SpotsInBrief(spots), told);
}

}  // namespace
}  // namespace vellumix::check
