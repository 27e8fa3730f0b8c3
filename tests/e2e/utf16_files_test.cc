// Files the operator saved as "Unicode" in Notepad (UTF-16, either byte
// order): the run reads the ANSI text they hold, so no NUL byte of theirs
// reaches a page; a character ANSI lacks leaves the message as it came, and
// the run's end names the file, the line and the character.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "station/packet_ini.h"
#include "station/station_layout.h"
#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

// The file as Notepad saves it: the mark, then each unit, CR LF line ends.
std::string Utf16File(std::u16string_view text, bool big_endian) {
  // The mark is U+FEFF in the file's own byte order. It goes in as plain bytes, so `text` must
  // come without one.
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // Shifts split the unit, so the byte order of the machine running the test plays no part: U+20AC
  // goes out as 20 AC in big-endian and AC 20 in little-endian.
  auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  };
  // A character beyond U+FFFF is two units here: U+1F4FB comes as D83D, then DCFB. Byte order
  // swaps the bytes inside each unit, never the two units.
  for (char16_t unit : text) {
    // Case texts carry a bare \n; one that already held \r\n would get a second CR.
    if (unit == u'\n') put(u'\r');
    put(unit);
  }
  return bytes;
}

struct Utf16Case {
  const char* what;
  const char* file;
  std::u16string text;
  std::function<void(const ScratchStation&)> make;  // what else the case needs
  // Expected bytes in Windows-1252, where U+00FC is \xFC and U+20AC is \x80.
  const char* page_holds;
};

class Utf16Files : public ::testing::TestWithParam<std::tuple<Utf16Case, bool>> {};

TEST_P(Utf16Files, AreReadAsTheAnsiTextTheyHold) {
  const auto& [c, big_endian] = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  if (c.make) c.make(st);
  // Written after MakeHealthy and the case's own `make`, so neither can replace the file under
  // test.
  st.WriteBytes(c.file, Utf16File(c.text, big_endian));
  st.WriteText("mail/x.msg", Personal("Hi ^.htm", "hello\n"));
  ASSERT_EQ(st.Run(), 0);
  const std::string page = st.ReadText("mail/x.msg");
  EXPECT_NE(page.find(c.page_holds), std::string::npos) << page;
  // The char overload is needed: as a C string, "\0" is empty and would be found at position 0 of
  // any page.
  EXPECT_EQ(page.find('\0'), std::string::npos);
  for (const std::string& name : st.List("mail/receive"))
    EXPECT_EQ(st.ReadBytes("mail/receive/" + name).find('\0'), std::string::npos) << name;
}

// Combine runs the four cases in both byte orders, eight tests in all. The settings case is proved
// by its effect: the page holds foot.htm's text only if TEMPLATE= was read. Narrow literals such
// as "\xDF" "e" are split because a hex escape swallows every hex digit that follows, so \xDFe
// would not be one byte.
INSTANTIATE_TEST_SUITE_P(
    Files, Utf16Files,
    ::testing::Combine(
        ::testing::Values(
            Utf16Case{"template", "template/blank00.htm", u"<P>$MYCALL \u00FC\u20AC</P>\n$TEXT", nullptr,
                      "\n<P>N0CALL \xFC\x80</P>\n"},
            Utf16Case{"fragment", "template/HEAD.VLX", u"<H1>Gr\u00FC\u00DF" u"e: $SUBJECT</H1>\n", nullptr,
                      "\n<HTML><H1>Gr\xFC\xDF" "e: Hi </H1>\n"},
            Utf16Case{"station profile", "PERSONAL.TXT", u"$MYCALL=DL0VLX\n$QTH=M\u00FCnchen\n",
                      [](auto& st) { st.WriteText("template/blank00.htm", "[$MYCALL $QTH]"); },
                      "\n[DL0VLX M\xFCnchen]"},
            Utf16Case{"settings", "SERVERS/SEND/VELLUMIX.INI", u"; Gr\u00FC\u00DF" u"e\n[SETUP]\nTEMPLATE=foot.htm\n",
                      [](auto& st) { st.WriteText("template/foot.htm", "foot $MYCALL"); }, "\nfoot N0CALL"}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Utf16Case, bool>>& info) {
      // Both byte orders share one `what`, and gtest needs distinct test names, hence the suffix.
      return CaseName(std::get<0>(info.param).what) + (std::get<1>(info.param) ? "_big_endian" : "");
    });

TEST(Utf16Files, PacketIniGivesItsPublicFolder) {
  ScratchStation st;
  for (bool big_endian : {false, true}) {
    st.WriteBytes("packet.ini", Utf16File(u"[x]\nPUB_DIR=D:\\\u00D6ffentlich\n", big_endian));
    // Fresh for each byte order, so the EXPECT_FALSE below judges this read alone.
    std::optional<Utf16Misfit> misfit;
    // U+00D6 comes back as the single byte \xD6, and the folder gains a closing backslash that the
    // file does not have.
    EXPECT_EQ(ReadPublicDir(StationAt(st.home()), &misfit), std::optional<std::string>("D:\\\xD6" "ffentlich\\"));
    EXPECT_FALSE(misfit);
    st.WriteBytes("packet.ini", Utf16File(u"PUB_DIR=D:\\pub\n; \u0416\n", big_endian));
    EXPECT_EQ(ReadPublicDir(StationAt(st.home()), &misfit), std::nullopt);
    // ASSERT, not EXPECT, since the next lines dereference the optional.
    ASSERT_TRUE(misfit);
    EXPECT_EQ(misfit->line, 2);
    EXPECT_EQ(misfit->character, "U+0416");
  }
}

// A character ANSI lacks: the message goes out as it came, and the run's
// end, which vellumix-check prints, names the file, the line and the
// character.
struct MisfitCase {
  const char* what;
  const char* file;
  std::u16string text;
  std::string message;
  // Searched for, not compared whole, so a case may give just the start of the finding.
  const char* finding;
};

// Part 1 of a 7plus file, for the packet.ini case: that file's finding is about announcing, so an
// ordinary message would not bring it up. The name must match the one put under pub/club.
constexpr std::string_view kSevenPlusBody =
    " go_7+. 001 of 002 CLUBLOGS.ZIP 0006144 0064 096 (7PLUS v2.2) \n(code)\n stop_7+. (CLUBLOGS.P01/02)\n";

class Utf16Misfits : public ::testing::TestWithParam<MisfitCase> {};

TEST_P(Utf16Misfits, LeaveTheMessageAsItCame) {
  const MisfitCase& c = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  // With PUB_DIR=pub readable, this file and its description would be there to announce, so an
  // empty mail/send points to the misfit and not to a missing file.
  st.WriteText("pub/club/CLUBLOGS.ZIP", "zip");
  st.WriteText("pub/club/FILENAME.LST", "CLUBLOGS.ZIP Club logs\n");
  // Little-endian only; the review tests further down write big-endian.
  st.WriteBytes(c.file, Utf16File(c.text, false));
  st.WriteText("mail/x.msg", c.message);
  // Read back from disk, so the comparison after the run is between two raw reads of the same
  // file.
  const std::string message = st.ReadBytes("mail/x.msg");

  // The check comes before the run, while the message is still as it came.
  CheckRun run = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(Unwrapped(run.output).find(c.finding), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\0'), std::string::npos);

  // A misfit is no failure of the run: it still returns 0 and just leaves the message alone.
  ASSERT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadBytes("mail/x.msg"), message);
  // The settings case holds SYSTEM=YES, yet no report may appear: the lines before the misfit do
  // not count either.
  EXPECT_EQ(st.List("mail/receive").size(), 0u);
  EXPECT_EQ(st.List("mail/send").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Utf16Misfits,
    ::testing::Values(
        MisfitCase{"template", "template/blank00.htm", u"<P>\n\u0141\u00F3d\u017A</P>$TEXT", Personal("Hi ^.htm"),
                   "! template\\blank00.htm:2: saved as Unicode (UTF-16), it holds U+0141, which ANSI "
                   "(Windows-1252) has no byte for, so the file is not used: the message goes out unconverted"},
        MisfitCase{"fragment", "template/HEAD.VLX", u"73 \U0001F4FB", Personal("Hi ^.htm"),
                   "! template\\HEAD.VLX:1: saved as Unicode (UTF-16), it holds U+1F4FB"},
        MisfitCase{"station profile", "PERSONAL.TXT", u"$MYCALL=DL0VLX\n$QTH=\u041C\u043E\u0441\u043A\u0432\u0430\n",
                   Personal("Hi ^.htm"), "! PERSONAL.TXT:2: saved as Unicode (UTF-16), it holds U+041C"},
        MisfitCase{"settings", "SERVERS/SEND/VELLUMIX.INI", u"[SETUP]\nSYSTEM=YES\n; \u2713 done\n",
                   Personal("Hi ^.htm"), "! SERVERS\\SEND\\VELLUMIX.INI:3: saved as Unicode (UTF-16), it holds U+2713"},
        MisfitCase{"packet.ini", "packet.ini", u"PUB_DIR=pub\n; \u2713\n", Personal("logs", kSevenPlusBody),
                   "! packet.ini:2: saved as Unicode (UTF-16), it holds U+2713, which ANSI (Windows-1252) has no "
                   "byte for, so the file is not used: nothing is announced"}),
    NameFromWhat());

// What the station review says of each: a note where every character fits,
// "!" with the line where one does not, and how to save the file as ANSI.
struct ReviewCase {
  const char* what;
  const char* file;
  std::u16string text;
  const char* finding;
  // 0 where the finding is a note, 1 where it is an alarm marked "!".
  int status;
};

class Utf16Review : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(Utf16Review, NamesTheFileAndSaysHowToSaveAsAnsi) {
  const ReviewCase& c = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  st.WriteBytes(c.file, Utf16File(c.text, true));
  // Given the home folder alone, without a message, the check reviews the station's files.
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, c.status) << run.output;
  const std::string output = Unwrapped(run.output);
  EXPECT_NE(output.find(c.finding), std::string::npos) << run.output;
  EXPECT_NE(output.find("in Notepad: File, Save As, Encoding: ANSI"), std::string::npos) << run.output;
  // Read as text, the file raises none of the alarms its bytes would.
  EXPECT_EQ(output.find("longer than 79"), std::string::npos) << run.output;
  // These searches pass when the text is absent, so they must follow the check's wording whenever
  // it changes.
  EXPECT_EQ(output.find("is not read by Vellumix"), std::string::npos) << run.output;
  EXPECT_EQ(output.find("passed over"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\0'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Utf16Review,
    ::testing::Values(
        ReviewCase{"settings that fit", "SERVERS/SEND/VELLUMIX.INI", u"[SETUP]\nSYSTEM=YES\n",
                   "  SERVERS\\SEND\\VELLUMIX.INI: is saved as Unicode (UTF-16): Vellumix reads it as the ANSI "
                   "text it holds, every character fits",
                   0},
        ReviewCase{"profile that fits", "PERSONAL.TXT", u"$MYCALL=N0CALL\n$QTH=M\u00FCnchen\n",
                   "  PERSONAL.TXT: is saved as Unicode (UTF-16)", 0},
        ReviewCase{"packet.ini that fits", "packet.ini", u"PUB_DIR=.\n", "  packet.ini: is saved as Unicode (UTF-16)",
                   0},
        ReviewCase{"fragment that fits", "template/HEAD.VLX", u"<H1>\u20AC $SUBJECT</H1>",
                   "  template\\HEAD.VLX: is saved as Unicode (UTF-16)", 0},
        ReviewCase{"template with a letter ANSI lacks", "template/blank00.htm", u"$HEAD\n$TEXT\n<P>\u0142</P>",
                   "! template\\blank00.htm:3: saved as Unicode (UTF-16), it holds U+0142", 1},
        ReviewCase{"profile with a letter ANSI lacks", "PERSONAL.TXT", u"$MYCALL=N0CALL\n$QTH=\u0141\u00F3d\u017A\n",
                   "! PERSONAL.TXT:2: saved as Unicode (UTF-16), it holds U+0141", 1}),
    NameFromWhat());

// A "Unicode" PERSONAL.TXT with a Greek name: the run uses none of it, so
// none of its values is listed as set; the letter is named by its code in
// a file (on a console, as the letter itself with its code).
TEST(Utf16Review, AProfileTheRunDoesNotUseListsNoValue) {
  ScratchStation st;
  MakeHealthy(st);
  st.WriteBytes("PERSONAL.TXT", Utf16File(u"$MYCALL=SV1ABC\n$1STNAME=\u0393\u03B9\u03AC\u03BD\u03BD\u03B7\u03C2\n", true));
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string output = Unwrapped(run.output);
  EXPECT_EQ(output.find("sets $"), std::string::npos) << run.output;
  EXPECT_NE(output.find("  PERSONAL.TXT: a run uses none of its lines, so no value is listed here"), std::string::npos)
      << run.output;
  EXPECT_NE(output.find("! PERSONAL.TXT:2: saved as Unicode (UTF-16), it holds U+0393, which ANSI"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find('\x1B'), std::string::npos) << "a mark reached the file";
  // The run's journal names the character by its code.
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  ASSERT_EQ(st.Run(), 0);
  EXPECT_NE(st.LastJournalLine().find("it holds U+0393, which"), std::string::npos) << st.LastJournalLine();
}

}  // namespace
}  // namespace vellumix::testing
