// Which messages the run converts, as decided by the screening of the whole
// file and by the command line.
#include <gtest/gtest.h>

#include <ostream>

#include "driver/run_message.h"
#include "platform/test_seams.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {

// One screening case: subject and body go into an otherwise fixed message, and `converted` tells
// whether the run must change the file.
struct ScreenCase {
  const char* what;
  std::string subject;
  std::string body;
  bool converted;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ScreenCase; without it a failing case is printed as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.what; }

std::string Repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

class Screening : public ::testing::TestWithParam<ScreenCase> {};

// The run returns 0 whether or not it converts, so the status can't tell the two apart; the
// message file compared with its text before the run does.
TEST_P(Screening, ConvertsOnlyMessagesWithoutBlocks) {
  const ScreenCase& c = GetParam();
  ScratchStation st;
  // The brackets make even a page that holds nothing but the text differ from the body it came
  // from.
  st.WriteText("template/blank00.htm", "[$TEXT]");
  std::string message = Message("P", "DL1ABC", "", c.subject, "1", c.body);
  st.WriteText("mail/x.msg", message);
  EXPECT_EQ(st.Run(), 0);
  if (c.converted) {
    EXPECT_NE(st.ReadText("mail/x.msg"), message) << c.what;
  } else {
    EXPECT_EQ(st.ReadText("mail/x.msg"), message) << c.what;
  }
}

// Positions decide several cases. With 76 x's before it, go_text is cut after "go_" at character
// 79, so neither piece holds the mark and the message converts. 21 header bytes and 32756 two-byte
// lines put the start mark at offset 65533, three bytes before 65536. The last case puts 20000
// lines of 18 bytes, 360000 in all, before its block. Changing the header, or the subject in these
// cases, moves the marks.
INSTANTIATE_TEST_SUITE_P(
    , Screening,
    ::testing::Values(
        ScreenCase{"plain", "Hi ^.htm", "text\n", true},
        ScreenCase{"go_text in capitals, stop_text", "Hi ^.htm", "GO_TEXT\nx\nstop_text\n", false},
        ScreenCase{"stop_text in capitals is no end mark", "Hi ^.htm", "go_text\nx\nSTOP_TEXT\n", true},
        ScreenCase{"HTML marks in capitals", "Hi ^.htm", "<HTML>\n</HTML>\n", false},
        ScreenCase{"HTML marks on one line", "Hi ^.htm", "<html></html>\n", true},
        ScreenCase{"start mark in the subject", "<html> ^.htm", "</html>\n", false},
        ScreenCase{"7plus part 002", "Hi ^.htm", " go_7+. 002 of 003 FILE.ZIP 0001234\nx\n stop_7+.\n", false},
        ScreenCase{"7plus part written 01", "Hi ^.htm", " go_7+. 01 of 003 FILE.ZIP\nx\n stop_7+.\n", false},
        ScreenCase{"7plus info file", "Hi ^.htm", " go_7+. 001 of 001 a.inf\nstop_7+.\n", false},
        ScreenCase{"7plus block never closed", "Hi ^.htm", " go_7+. 002 of 003 FILE.ZIP\nx\n", true},
        ScreenCase{"7plus line with two words", "Hi ^.htm", " go_7+. 002\nstop_7+\n", false},
        ScreenCase{"end mark on the start line", "Hi ^.htm", "go_text stop_text\nmore\n", true},
        ScreenCase{"mark split over a 79-character cut", "Hi ^.htm", std::string(76, 'x') + "go_text\nstop_text\n", true},
        ScreenCase{"block after a Ctrl-Z", "Hi ^.htm", "a\x1a\ngo_text\nstop_text\n", true},
        // The header takes 21 bytes: the start mark lies across the first
        // 64 KiB read of the file, after lines passed over in bulk.
        ScreenCase{"start mark across the read buffer's end", "Hi ^.htm", Repeated("x\n", 32756) + "go_text\nstop_text\n",
                   false},
        ScreenCase{"block far past the read buffer", "Hi ^.htm", Repeated("ab <b>c</b> &amp;\n", 20000) + "<html>\n</html>\n",
                   false}),
    NameFromWhat());

// An empty file has no subject line to carry a trigger. The template is there so that a conversion
// would show as "x" in the file.
TEST(EmptyMessage, PassesScreeningAndEndsForWantOfTrigger) {
  ScratchStation st;
  st.WriteText("template/blank00.htm", "x");
  st.WriteText("mail/x.msg", "");
  EXPECT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadText("mail/x.msg"), "");
}

TEST(CommandLine, MessagePathIsTheTextUpToItsLastBlank) {
  ScratchStation st;
  st.WriteText("template/blank00.htm", "page");
  std::string message = Message("P", "A", "", "s ^.htm", "1", "");
  st.WriteText("mail/x.msg", message);
  // The host puts a blank and more after the path; everything after goes.
  EXPECT_EQ(st.RunWithArguments({st.Path("mail/x.msg"), "ignored"}), 0);
  // The five header lines stay, with a second blank put before the trigger in the subject. The
  // body is empty and the template has no $TEXT, so "page" is all that follows.
  EXPECT_EQ(st.ReadText("mail/x.msg"), "P\nA\n\ns  ^.htm\n1\npage");
}

// A message that can't be read still ends with status 0, so callers can't take the status as a
// sign of success.
TEST(CommandLine, NoArgumentsAndMissingFilesEndQuietly) {
  ScratchStation st;
  EXPECT_EQ(st.RunWithArguments({}), 0);
  EXPECT_EQ(st.RunWithArguments({st.Path("mail/none.msg")}), 0);
  EXPECT_EQ(st.List("mail/send").size(), 0u);
}

// Only the last blank and what follows it go, so "a  " keeps one blank. A leading quote ends the
// path at the next quote, or at the last blank if none closes it; a quote further in is part of
// the path. The home folder is the path without its last two elements, ending in its separator,
// and empty when there is only one separator or none.
TEST(CommandLine, FormsHomeDirFromEitherSeparator) {
  struct Case {
    std::string command_line, message_path, home_dir;
  };
  const Case cases[] = {
      {"D:\\RADIO\\MAIL\\X12.MSG ", "D:\\RADIO\\MAIL\\X12.MSG", "D:\\RADIO\\"},
      {"X Y Z", "X Y", ""},
      {"/home/op/radio/mail/x.msg", "/home/op/radio/mail/x.msg", "/home/op/radio/"},
      {"C:\\radio/mail\\x.msg two", "C:\\radio/mail\\x.msg", "C:\\radio/"},
      {"mail\\x.msg", "mail\\x.msg", ""},
      {"a  ", "a ", ""},
      // In quotes, as Windows programs pass a path that holds a blank.
      {"\"C:\\Program Files (x86)\\Corvina\\mail\\X12.MSG\" x", "C:\\Program Files (x86)\\Corvina\\mail\\X12.MSG",
       "C:\\Program Files (x86)\\Corvina\\"},
      {"C:\\Program Files (x86)\\Corvina\\mail\\X12.MSG x", "C:\\Program Files (x86)\\Corvina\\mail\\X12.MSG",
       "C:\\Program Files (x86)\\Corvina\\"},
      {"\"D:\\RADIO\\MAIL\\X12.MSG\"", "D:\\RADIO\\MAIL\\X12.MSG", "D:\\RADIO\\"},
      {"\"D:\\A B\\MAIL\\X12.MSG\"x y", "D:\\A B\\MAIL\\X12.MSG", "D:\\A B\\"},
      {"\"D:\\RADIO\\MAIL\\X12.MSG x", "D:\\RADIO\\MAIL\\X12.MSG", "D:\\RADIO\\"},
      {"\"D:\\RADIO\\MAIL\\X12.MSG", "D:\\RADIO\\MAIL\\X12.MSG", "D:\\RADIO\\"},
      {"\"\" x", "", ""},
      {"D:\\A\"B\\MAIL\\X12.MSG\" x", "D:\\A\"B\\MAIL\\X12.MSG\"", "D:\\A\"B\\"},
  };
  for (const Case& c : cases) {
    // Only the command line is taken apart here, so the paths need not exist.
    RunState state = RunFor(c.command_line);
    EXPECT_EQ(state.message.path, c.message_path) << c.command_line;
    EXPECT_EQ(state.station.home_dir, c.home_dir) << c.command_line;
  }
}

// Month, day and hour carry no leading zero, while minute, second and the two-digit year do: 3
// February gives "2" and "3", five past gives "05". The year 2000 must give "00", not the 100 that
// counting from 1900 yields.
TEST(DateStamp, FieldsComeFromOneClockReading) {
  struct Case {
    std::int64_t clock;
    DateStamp stamp;
  };
  const Case cases[] = {
      {886547109, {"1998", "98", "Feb", "2", "3", "23", "05", "09"}},   // 23:05:09 3 Feb 1998
      {946684800, {"2000", "00", "Jan", "1", "1", "0", "00", "00"}},    // a year 100 after 1900
      {kTestClockSeconds, {"2026", "26", "Dec", "12", "16", "10", "11", "12"}},
  };
  for (const Case& c : cases) {
    RunInputs inputs;
    {
      // The clock is fixed only while the stamp is made; the fields compared afterwards are
      // already stored text.
      FixedClock clock(c.clock);
      MakeDateStamp(inputs);
    }
    const DateStamp& s = inputs.stamp;
    // Compared as whole lists, so a mismatch shows all the fields at once.
    EXPECT_EQ(std::vector<std::string>({s.YYYY, s.YY, s.MMM, s.MM, s.DD, s.HH, s.NN, s.SS}),
              std::vector<std::string>({c.stamp.YYYY, c.stamp.YY, c.stamp.MMM, c.stamp.MM, c.stamp.DD,
                                        c.stamp.HH, c.stamp.NN, c.stamp.SS}));
  }
}

}  // namespace
}  // namespace vellumix::testing
