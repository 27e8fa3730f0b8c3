// Reports, page copies and plain-text re-sends left by a conversion.
#include <gtest/gtest.h>

#include "tests/support/marker_comment.h"
#include "tests/support/scratch_station.h"
#include "tests/support/test_clock.h"

namespace vellumix::testing {
namespace {

// The test clock counted from 1980 (which is 3652 days, 315532800 s, after
// 1970), plus one: the first name tried.
constexpr std::int64_t kFirstName = kTestClockSeconds - 315532800 + 1;

// Gives the number in lower-case hexadecimal without leading zeros, then the extension: 255 with
// ".txt" becomes "ff.txt". The cast matches the unsigned type that %llx expects.
std::string Hex(std::int64_t n, const char* ext) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx%s", static_cast<unsigned long long>(n), ext);
  return text;
}

// Call this before a test changes the station further: it writes blank00.htm anew, so a template
// put there earlier would be lost.
void PrepareStation(ScratchStation& st, std::string_view ini, std::string_view message) {
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", ini);
  st.WriteText("template/blank00.htm", "<P>$TEXT</P>\n");
  st.WriteText("mail/x.msg", message);
}

// The three follow-ups draw on one rising sequence although they go to two folders: the report
// takes the first name, the page copy the next, and the re-send in mail/send the one after that.
TEST(FollowUp, ReportCopyAndResendTakeRisingNames) {
  ScratchStation st;
  std::string message = Message("B", "ALL", "@WW", "News ^.htm", "12_AB", "Line one\n");
  PrepareStation(st, "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\n", message);
  EXPECT_EQ(st.Run(), 0);
  EXPECT_EQ(st.List("mail/receive"), (std::vector<std::string>{Hex(kFirstName, ".txt"), Hex(kFirstName + 1, ".txt")}));
  EXPECT_EQ(st.List("mail/send"), (std::vector<std::string>{Hex(kFirstName + 2, ".srv")}));

  // Read as bytes so that the CR LF line ends are part of the comparison.
  EXPECT_EQ(st.ReadBytes("mail/receive/" + Hex(kFirstName, ".txt")),
            "S\r\nN0CALL\r\nSYSTEM\r\n\r\nVellumix Report\r\n"
            "A message addressed to ALL has been processed.\r\nThe template used was blank00.htm\r\n");
  // The copy has header lines of its own, and after the blank line comes the page without the
  // message's five header lines.
  EXPECT_EQ(st.ReadText("mail/receive/" + Hex(kFirstName + 1, ".txt")),
            "S\nN0CALL\nSYSTEM\n\nVellumix to ALL\n\n<P>" + MarkerComment("blank00.htm") + "Line one\n</P>\n");
  // The re-send is the plain message with the mark that stops a second conversion.
  EXPECT_EQ(st.ReadText("mail/send/" + Hex(kFirstName + 2, ".srv")), "B\nALL\n@WW\nNews  ^.txt\n12_AB\nLine one\n");
}

// The first taken name differs from the wanted one only in the case of its extension, yet it
// counts as taken, so the report moves on to the third name.
TEST(FollowUp, TakenNamesAreSkipped) {
  ScratchStation st;
  PrepareStation(st, "[SETUP]\nSYSTEM=YES\n", Message("P", "A", "", "s ^.htm", "1", ""));
  st.WriteText("mail/receive/" + Hex(kFirstName, ".TXT"), "someone else's");
  st.WriteText("mail/receive/" + Hex(kFirstName + 1, ".txt"), "someone else's");
  EXPECT_EQ(st.Run(), 0);
  EXPECT_EQ(st.List("mail/receive").size(), 3u);
  EXPECT_TRUE(st.Exists("mail/receive/" + Hex(kFirstName + 2, ".txt")));
  EXPECT_EQ(st.ReadText("mail/receive/" + Hex(kFirstName, ".TXT")), "someone else's");
}

struct ResendCase {
  std::string type;
  std::string subject_line;
  std::string queued_subject;  // empty: nothing queued
};

TEST(FollowUp, ResendSubjects) {
  // With the ^.htm mark the subject is cut at its first caret and " ^.txt" is added, so "a^b
  // ^.htm" gives "a ^.txt" and "Hello ^.htm" keeps two spaces. Without the mark, "x^y" stays
  // whole. Only types starting with a capital B are queued.
  const ResendCase cases[] = {
      {"B", "Hello ^.htm", "Hello  ^.txt"},
      {"B", "a^b ^.htm", "a ^.txt"},
      {"Bul", "News", "News ^.txt"},
      {"B", "x^y", "x^y ^.txt"},
      {"B", "", " ^.txt"},
      {"P", "Hello ^.htm", ""},
      {"b", "Hello ^.htm", ""},
  };
  for (const ResendCase& c : cases) {
    ScratchStation st;
    // Messages without a mark are triggered by their addressee's section.
    PrepareStation(st, "[SETUP]\nASCII=YES\n[ALL]\n", Message(c.type, "ALL", "", c.subject_line, "7", "t\n"));
    EXPECT_EQ(st.Run(), 0);
    std::vector<std::string> queued = st.List("mail/send");
    if (c.queued_subject.empty()) {
      EXPECT_TRUE(queued.empty()) << c.type << c.subject_line;
      continue;
    }
    ASSERT_EQ(queued.size(), 1u) << c.subject_line;
    EXPECT_EQ(st.ReadText("mail/send/" + queued[0]), c.type + "\nALL\n\n" + c.queued_subject + "\n7\nt\n");
  }
}

TEST(FollowUp, ShortPageGivesCopyWithItsOwnLinesOnly) {
  ScratchStation st;
  PrepareStation(st, "[SETUP]\nCOPY=YES\n", Message("P", "A", "", "s ^.htm", "1", ""));
  // Has to follow PrepareStation, whose template it replaces; an empty one leaves the page nothing
  // after its header lines.
  st.WriteText("template/blank00.htm", "");
  EXPECT_EQ(st.Run(), 0);
  std::vector<std::string> copies = st.List("mail/receive");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(st.ReadText("mail/receive/" + copies[0]), "S\nN0CALL\nSYSTEM\n\nVellumix to A\n\n");
}

TEST(FollowUp, UnwritableFolderEndsTheRunWithTheMessageKept) {
  ScratchStation st;
  std::string message = Message("P", "A", "", "s ^.htm", "1", "body\n");
  PrepareStation(st, "[SETUP]\nSYSTEM=YES\n", message);
  st.Remove("mail/receive");
  // The status is 0 although the report has no folder to go to, so only the unchanged message
  // shows that the conversion was given up.
  EXPECT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadText("mail/x.msg"), message);
}

}  // namespace
}  // namespace vellumix::testing
