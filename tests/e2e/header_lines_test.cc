// The five header lines, at and past the width of each field, on both
// paths that read them: the conversion, and the addressing lines read again
// for a 7plus announcement. A line that fits is taken whole; one longer
// than its field sends the message out as it came, and nothing goes out
// under shifted lines. vellumix-check names the line, its length and the
// field's limit.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/marker_comment.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

const std::string kMarker = MarkerComment("blank00.htm");

struct HeaderCase {
  const char* what;
  std::string message;
  // The page the message becomes; empty when it goes out as it came.
  std::string page;
  // What vellumix-check says of a line too long: "line N ... holds L".
  std::string finding;
};

class HeaderLines : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLines, FitOrSendTheMessageAsItCame) {
  const HeaderCase& c = GetParam();
  ScratchStation st;
  st.WriteText("template/blank00.htm", "$TYPE|$TO|$ADDRESS|$SUBJECT|$MID|$DATA");
  // Every addressee of the table has a section, so a message with no
  // ^.htm converts too.
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTRIGGER=NO\n[DL1ABC]\n[DL1ABCD]\n");
  st.WriteText("mail/x.msg", c.message);
  if (!c.finding.empty()) {
    CheckRun check = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(Unwrapped(check.output).find(c.finding), std::string::npos) << check.output;
  }
  ASSERT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadText("mail/x.msg"), c.page.empty() ? c.message : c.page);
  EXPECT_TRUE(st.List("mail/send").empty());
}

std::string Header(std::string_view type, std::string_view to, std::string_view address, std::string_view subject,
                   std::string_view mid) {
  return Message(type, to, address, subject, mid, "body\n");
}

// The page of a message whose lines all fit, TRIGGER=NO.
std::string Page(std::string_view type, std::string_view to, std::string_view address, std::string_view subject,
                 std::string_view mid, std::string_view type_name) {
  std::string reversed(mid.rbegin(), mid.rend());
  std::string s(subject);
  return std::string(type) + "\n" + std::string(to) + "\n" + std::string(address) + "\n" + s + "\n" + reversed +
         "\n" + std::string(type_name) + "|" + std::string(to) + "|" + std::string(address) + "|" + s + "|" +
         reversed + "|" + kMarker + "body\n";
}

const std::string k37(37, 'a');
const std::string k77(77, 's');

INSTANTIATE_TEST_SUITE_P(
    Widths, HeaderLines,
    ::testing::Values(
        HeaderCase{"all lines short", Header("B", "DL1ABC", "@WW", "News", "12_AB"),
                   Page("B", "DL1ABC", "@WW", "News", "12_AB", "Bulletin"), ""},
        HeaderCase{"type of 7 fits", Header("BULLETN", "DL1ABC", "@WW", "News", "1"),
                   Page("BULLETN", "DL1ABC", "@WW", "News", "1", "Bulletin"), ""},
        HeaderCase{"type of 8 is too long", Header("BULLETIN", "DL1ABC", "@WW", "News", "1"), "",
                   "mail\\x.msg:1: its TYPE line holds 8 characters, more than the 7 its field takes"},
        HeaderCase{"type of 10 would shift every field", Header("B23456789A", "DL1ABC", "@WW", "Hi", "12"), "",
                   "mail\\x.msg:1: its TYPE line holds 10 characters, more than the 7"},
        HeaderCase{"addressee of 7 fits", Header("P", "DL1ABCD", "@WW", "Hi", "1"),
                   Page("P", "DL1ABCD", "@WW", "Hi", "1", "Personal"), ""},
        HeaderCase{"addressee of 8 is too long", Header("P", "AMSAT-DL", "@WW", "Hi ^.htm", "1"), "",
                   "mail\\x.msg:2: its TO line holds 8 characters, more than the 7 its field takes"},
        HeaderCase{"address of 37 fits", Header("P", "DL1ABC", k37, "Hi", "1"),
                   Page("P", "DL1ABC", k37, "Hi", "1", "Personal"), ""},
        HeaderCase{"address of 38 is too long", Header("P", "DL1ABC", k37 + "b", "Hi", "1"), "",
                   "mail\\x.msg:3: its ADDRESS line holds 38 characters, more than the 37 its field takes"},
        HeaderCase{"subject of 77 fits", Header("P", "DL1ABC", "@WW", k77, "1"),
                   Page("P", "DL1ABC", "@WW", k77, "1", "Personal"), ""},
        HeaderCase{"subject of 78 ending in the trigger", Header("P", "DL1ABC", "@WW", std::string(72, 's') + " ^.htm", "1"),
                   "", "mail\\x.msg:4: its SUBJECT line holds 78 characters, more than the 77 its field takes"},
        HeaderCase{"subject of 95 is too long", Header("B", "DL1ABC", "@WW", std::string(95, 's'), "1"), "",
                   "mail\\x.msg:4: its SUBJECT line holds 95 characters, more than the 77"},
        HeaderCase{"identifier of 13 fits", Header("P", "DL1ABC", "@WW", "Hi", "1234567890123"),
                   Page("P", "DL1ABC", "@WW", "Hi", "1234567890123", "Personal"), ""},
        HeaderCase{"identifier of 14 is too long", Header("P", "DL1ABC", "@WW", "Hi", "12345678901234"), "",
                   "mail\\x.msg:5: its MID line holds 14 characters, more than the 13 its field takes"},
        // A file that ends within the header keeps the host's reading.
        HeaderCase{"three lines only", "P\nDL1ABC\n@WW\n",
                   "P\nDL1ABC\n@WW\n\n\nPersonal|DL1ABC|@WW|||" + kMarker, ""},
        HeaderCase{"a last subject line without its line end loses its last character", "P\nDL1ABC\n@WW\nHello",
                   "P\nDL1ABC\n@WW\nHell\n\nPersonal|DL1ABC|@WW|Hell||" + kMarker, ""}),
    NameFromWhat());

// The addressing lines read again for an announcement: a line too long
// would send the information message to the wrong addressee.
struct AddressingCase {
  const char* what;
  std::string type, to, address;
  bool announced;
};

class AnnouncementAddressing : public ::testing::TestWithParam<AddressingCase> {};

TEST_P(AnnouncementAddressing, GoesToTheLinesAsWrittenOrNowhere) {
  const AddressingCase& c = GetParam();
  ScratchStation st;
  st.MakeFolder("TEMP");
  st.WriteText("packet.ini", "PUB_DIR=" + st.Path("pub") + "\n");
  st.WriteBytes("htmlib/FILE.ZIP", "zip");
  st.WriteText("htmlib/FILENAME.LST", "FILE.ZIP Holiday pictures\n");
  const std::string message =
      Message(c.type, c.to, c.address, "file", "1", " go_7+. 001 of 002 FILE.ZIP 0001 (7PLUS)\nx\n stop_7+.\n");
  st.WriteText("mail/x.msg", message);
  ASSERT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadText("mail/x.msg"), message);
  std::vector<std::string> queued = st.List("mail/send");
  ASSERT_EQ(queued.size(), c.announced ? 1u : 0u);
  if (c.announced) {
    EXPECT_TRUE(st.ReadText("mail/send/" + queued[0]).starts_with(c.type + "\n" + c.to + "\n" + c.address + "\n"));
  }
  EXPECT_TRUE(st.List("TEMP").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Widths, AnnouncementAddressing,
    ::testing::Values(AddressingCase{"all fit", "P", "DL1ABCD", std::string(37, 'a'), true},
                      AddressingCase{"type too long", "PERSONAL", "DL1ABC", "@WW", false},
                      AddressingCase{"addressee too long", "P", "AMSAT-DL", "@WW", false},
                      AddressingCase{"address too long", "P", "DL1ABC", std::string(38, 'a'), false}),
    NameFromWhat());

}  // namespace
}  // namespace vellumix::testing
