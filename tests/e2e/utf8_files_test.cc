// Files the operator edits in a current Notepad, which saves UTF-8 with a
// byte order mark: the mark is passed over, so the first line counts and no
// page carries it; every other byte is kept as the host's ANSI text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

// U+FEFF encoded in UTF-8. A std::string, so that + joins it to the literals below.
const std::string kMark = "\xEF\xBB\xBF";

struct MarkCase {
  const char* what;
  std::function<void(const ScratchStation&)> make;  // on a healthy station
  // Called only after the run has returned 0 and the page was found free of the mark, so it looks
  // just at what the case's file brought about.
  std::function<void(const ScratchStation&)> expect;
};

class ByteOrderMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ByteOrderMark, IsPassedOverAndTheFirstLineCounts) {
  ScratchStation st;
  MakeHealthy(st);
  // The case's files go in over the healthy station's, and before the run that reads them.
  GetParam().make(st);
  st.WriteText("mail/x.msg", Message("P", "DL1ABC", "@WW", "Hi ^.htm", "1", "body\n"));
  ASSERT_EQ(st.Run(), 0);
  // Searches the whole message, not just its start, since a fragment's mark would land in the
  // middle of the page.
  EXPECT_EQ(st.ReadBytes("mail/x.msg").find(kMark), std::string::npos);
  GetParam().expect(st);
}

// In each marked file the first line carries the setting or text that `expect` looks for, or the
// section it belongs to, so a mark taken as part of that line would show. The last case has EF BB
// followed by x instead of BF: that is no mark, and all its bytes, the ANSI \xE4 included, must
// reach the page unchanged.
INSTANTIATE_TEST_SUITE_P(
    Files, ByteOrderMark,
    ::testing::Values(
        MarkCase{"settings file",
                 [](auto& st) { st.WriteText("SERVERS/SEND/VELLUMIX.INI", kMark + "[SETUP]\nTRIGGER=NO\nCOPY=YES\n"); },
                 [](auto& st) {
                   // TRIGGER=NO takes ^.htm out of the subject but leaves the blank before it, so
                   // "Hi ^.htm" becomes "Hi ". This shows that [SETUP] was recognised behind the
                   // mark.
                   EXPECT_TRUE(st.ReadText("mail/x.msg").starts_with("P\nDL1ABC\n@WW\nHi \n1\n"));
                   EXPECT_EQ(st.List("mail/receive").size(), 1u);  // COPY, and no SYSTEM
                 }},
        MarkCase{"station profile",
                 [](auto& st) {
                   // DL0VLX differs from the N0CALL that the other cases expect, so the page can
                   // only have it from this line.
                   st.WriteText("PERSONAL.TXT", kMark + "$MYCALL=DL0VLX\n");
                   // The brackets let ends_with pin the value on both sides: a stray byte before
                   // or after it would fail.
                   st.WriteText("template/blank00.htm", "[$MYCALL]");
                 },
                 [](auto& st) { EXPECT_TRUE(st.ReadText("mail/x.msg").ends_with("\n[DL0VLX]")); }},
        MarkCase{"template", [](auto& st) { st.WriteText("template/blank00.htm", kMark + "<P>$MYCALL</P>"); },
                 [](auto& st) { EXPECT_TRUE(st.ReadText("mail/x.msg").ends_with("\n<P>N0CALL</P>")); }},
        MarkCase{"fragment",
                 [](auto& st) {
                   // $FOOT brings in FOOT.VLX, whose own $MYCALL is filled in as well. A mark left
                   // in place would stand between the bracket and "73".
                   st.WriteText("template/blank00.htm", "[$FOOT]");
                   st.WriteText("template/FOOT.VLX", kMark + "73 de $MYCALL");
                 },
                 [](auto& st) { EXPECT_TRUE(st.ReadText("mail/x.msg").ends_with("\n[73 de N0CALL]")); }},
        MarkCase{"half a mark is text",
                 [](auto& st) { st.WriteText("template/blank00.htm", "\xEF\xBBx\xE4"); },
                 [](auto& st) { EXPECT_TRUE(st.ReadText("mail/x.msg").ends_with("\n\xEF\xBBx\xE4")); }}),
    NameFromWhat());

// What vellumix-check says of each: a mark alone does no harm, UTF-8
// letters do.
struct EncodingFinding {
  const char* what;
  const char* file;
  std::string text;
  // The two blanks or the "!" at its start belong to the match: they tell a note from an alarm.
  const char* finding;
  int status;
};

class CheckEncoding : public ::testing::TestWithParam<EncodingFinding> {};

TEST_P(CheckEncoding, NamesTheFileAndLineAndSaysSaveAsAnsi) {
  ScratchStation st;
  MakeHealthy(st);
  // Replaces one file of a healthy station, so a status of 1 comes from that file.
  st.WriteText(GetParam().file, GetParam().text);
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  EXPECT_NE(Unwrapped(run.output).find(GetParam().finding), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Files, CheckEncoding,
    ::testing::Values(
        EncodingFinding{"a mark before SETUP", "SERVERS/SEND/VELLUMIX.INI", kMark + "[SETUP]\nSYSTEM=YES\n",
                        "  SERVERS\\SEND\\VELLUMIX.INI:1: starts with a UTF-8 byte order mark: Vellumix passes it "
                        "over",
                        0},
        EncodingFinding{"umlauts in UTF-8 in a template", "template/blank00.htm",
                        "<P>$TEXT</P>\n<P>Gr\xC3\xBC\xC3\x9F" "e</P>\n",
                        "! template\\blank00.htm:2: holds letters saved as UTF-8", 1},
        EncodingFinding{"a template named in UTF-8", "SERVERS/SEND/VELLUMIX.INI",
                        kMark + "[SETUP]\nTEMPLATE=gr\xC3\xBC\xC3\x9F" "e.htm\n",
                        "! SERVERS\\SEND\\VELLUMIX.INI:2: holds letters saved as UTF-8", 1},
        // A comment changes nothing, whatever it holds: a note, no alarm.
        EncodingFinding{"umlauts in UTF-8 in a comment of the settings", "SERVERS/SEND/VELLUMIX.INI",
                        "; Gr\xC3\xBC\xC3\x9F" "e\n[SETUP]\nSYSTEM=YES\n",
                        "  SERVERS\\SEND\\VELLUMIX.INI:1: holds letters saved as UTF-8 (accented letters and "
                        "other signs beyond A to Z): each shows as two or three wrong characters in a line that "
                        "sets nothing, so nothing changes",
                        0},
        EncodingFinding{"umlauts in UTF-8 in a line of PERSONAL.TXT that sets nothing", "PERSONAL.TXT",
                        "$MYCALL=N0CALL\nRIG=Gr\xC3\xBC\xC3\x9F" "e\n", "  PERSONAL.TXT:2: holds letters saved as UTF-8", 0},
        EncodingFinding{"umlauts in ANSI are no finding", "PERSONAL.TXT", "$MYCALL=N0CALL\n$QTH=M\xFCnchen\n",
                        "Nothing needs attention.", 0}),
    NameFromWhat());

}  // namespace
}  // namespace vellumix::testing
