// Why did my message go out as plain text, and what do I do? Slips on
// stations of their own: the real run leaves its journal line, the operator
// mends the slip or not, and vellumix-check's review and --log tell that
// run: marked only while its cause still stands in the station, a note
// once mended, whatever LOG says, with why and what to do.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

constexpr std::string_view kSevenPlusBody =
    " go_7+. 001 of 002 CLUBLOGS.ZIP 0006144 0064 096 (7PLUS v2.2) \n(code)\n stop_7+. (CLUBLOGS.P01/02)\n";

void PublishClubLogs(const ScratchStation& st) {
  st.WriteText("pub/club/CLUBLOGS.ZIP", "zip");
  st.WriteText("pub/club/FILENAME.LST", "CLUBLOGS.ZIP Club logs\n");
}

void LogOff(const ScratchStation& st) { Settings(st, "[SETUP]\nSYSTEM=YES\nLOG=NO\n"); }

void NoProfile(const ScratchStation& st) { st.Remove("PERSONAL.TXT"); }

void TempMissing(const ScratchStation& st) {
  PublishClubLogs(st);
  st.Remove("TEMP");
}

void TemplateMisspelt(const ScratchStation& st) { Settings(st, "[SETUP]\nTEMPLATE=nwes.htm\n"); }

// The runs' reasons, each met twice: mended and not.
const std::string kNoProfile =
    "station profile unreadable: PERSONAL.TXT: missing or unreadable: the message goes out as it came";
const std::string kNoTemp =
    "announcement failed: TEMP\\: missing: the announcement cannot be encoded, nothing is queued";
const std::string kNoNamedTemplate =
    "no template: template\\nwes.htm: the template cannot be opened: the message goes out unconverted";

// A later message that converts, its run in the journal.
void LaterRunConverts(const ScratchStation& st) {
  st.WriteText("mail/y.msg", Personal("Later ^.htm"));
  ASSERT_EQ(st.Run("mail/y.msg"), 0);
}

struct JournalSlip {
  const char* what;
  // On a healthy station, before the run on mail/x.msg.
  std::function<void(const ScratchStation&)> slip;
  std::string message;
  // The run's journal line after its time and message ("{words}" for the
  // system's own).
  std::string journal;
  // What happens after the run: the slip mended, LOG=NO, later runs.
  std::function<void(const ScratchStation&)> after;
  // The finding --log gives for the run, as printed; the review gives the
  // same for a failure, and none for a run that did as it was asked.
  std::string told;
  int log_status;  // of --log
};

void PrintTo(const JournalSlip& c, std::ostream* os) { *os << c.what; }

class JournalSlips : public ::testing::TestWithParam<JournalSlip> {};

TEST_P(JournalSlips, TellWhyAndMarkOnlyWhatStands) {
  const JournalSlip& c = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("mail/x.msg", c.message);
  if (c.slip) c.slip(st);
  ASSERT_EQ(st.Run("mail/x.msg"), 0);
  const std::string line = st.LastJournalLine();
  const std::string when = "2026-12-16 10:11:12  x.msg  ";
  ASSERT_TRUE(line.starts_with(when)) << line;
  const std::optional<std::string> words = SystemWordsIn(line.substr(when.size()), c.journal);
  ASSERT_TRUE(words.has_value()) << "wanted: " << c.journal << "\ngot:    " << line.substr(when.size());
  if (c.after) c.after(st);
  const std::string told = WithSystemWords(c.told, *words);

  const CheckRun log = RunCheck(st, {st.home(), "--log", "5"});
  const std::vector<std::string> logged = FindingLines(log.output);
  EXPECT_NE(std::find(logged.begin(), logged.end(), told), logged.end())
      << "wanted:\n" << told << "\ngot:\n" << Unwrapped(log.output);
  EXPECT_EQ(log.status, c.log_status) << log.output;

  const CheckRun review = RunCheck(st, {st.home()});
  const std::vector<std::string> reviewed = FindingLines(review.output);
  const std::string at = "SERVERS\\SEND\\VELLUMIX.LOG:1: ";
  const auto of_the_run = std::find_if(reviewed.begin(), reviewed.end(),
                                       [&](const std::string& finding) { return finding.find(at) == 2; });
  if (c.journal.starts_with("not converted: ")) {
    // What the message or the settings asked for is no failure.
    EXPECT_EQ(of_the_run, reviewed.end()) << Unwrapped(review.output);
  } else {
    EXPECT_NE(std::find(reviewed.begin(), reviewed.end(), told), reviewed.end())
        << "wanted:\n" << told << "\ngot:\n" << Unwrapped(review.output);
  }
}

const std::string kRun = "SERVERS\\SEND\\VELLUMIX.LOG:1: x.msg at 2026-12-16 10:11:12: ";

INSTANTIATE_TEST_SUITE_P(
    Slips, JournalSlips,
    ::testing::Values(
        JournalSlip{"PERSONAL.TXT missing, still", NoProfile, Personal("Hi ^.htm"), kNoProfile, LogOff,
                    "! " + kRun + kNoProfile +
                        ". What to do: write PERSONAL.TXT in the home folder, with a line $MYCALL= and your call "
                        "sign.",
                    1},
        // LOG=NO: no later run leaves a line, and the failure is judged by
        // the station all the same.
        JournalSlip{"PERSONAL.TXT put back under LOG=NO", NoProfile, Personal("Hi ^.htm"), kNoProfile,
                    [](auto& st) {
                      LogOff(st);
                      st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n");
                    },
                    "  " + kRun + kNoProfile + " (since mended)", 0},
        // A later conversion does not mend a folder that is still missing.
        JournalSlip{"TEMP missing, a later run converts", TempMissing, Personal("logs", std::string(kSevenPlusBody)),
                    kNoTemp, LaterRunConverts, "! " + kRun + kNoTemp + ". What to do: make the folder TEMP\\.", 1},
        JournalSlip{"TEMP made again", TempMissing, Personal("logs", std::string(kSevenPlusBody)), kNoTemp,
                    [](auto& st) { st.MakeFolder("TEMP"); }, "  " + kRun + kNoTemp + " (since mended)", 0},
        JournalSlip{"no blank template, then one named for every message",
                    [](auto& st) { st.Remove("template/blank00.htm"); }, Personal("Hi ^.htm"),
                    "no template: template\\: no blank template exists: the message goes out unconverted",
                    [](auto& st) {
                      st.WriteText("template/news.htm", "<HTML>$TEXT</HTML>\n");
                      Settings(st, "[SETUP]\nTEMPLATE=news.htm\n");
                    },
                    "  " + kRun + "no template: template\\: no blank template exists: the message goes out "
                                  "unconverted (since mended)",
                    0},
        // The operator corrected the name rather than making the file.
        JournalSlip{"a template named that is missing, the name corrected", TemplateMisspelt, Personal("Hi ^.htm"),
                    kNoNamedTemplate,
                    [](auto& st) {
                      st.WriteText("template/news.htm", "<HTML>$TEXT</HTML>\n");
                      Settings(st, "[SETUP]\nTEMPLATE=news.htm\n");
                    },
                    "  " + kRun + kNoNamedTemplate + " (since mended)", 0},
        JournalSlip{"a template named that is missing, still", TemplateMisspelt, Personal("Hi ^.htm"),
                    kNoNamedTemplate, LaterRunConverts,
                    "! " + kRun + kNoNamedTemplate +
                        ". What to do: put the template template\\nwes.htm in place, or correct the name after "
                        "TEMPLATE= in SERVERS\\SEND\\VELLUMIX.INI.",
                    1},
        // The message's own: nothing of it stands in the station; once
        // LOG=NO keeps later runs out, the journal cannot tell more.
        JournalSlip{"the message gone before its run, then LOG=NO", [](auto& st) { st.Remove("mail/x.msg"); },
                    Personal("Hi ^.htm"), "message unreadable: mail\\x.msg: missing: left as it is (the command line was {words})",
                    LogOff,
                    "  " + kRun + "message unreadable: mail\\x.msg: missing: left as it is (the command line was {words}) (LOG=NO "
                                  "keeps later runs out of the journal: whether this still happens cannot be told)",
                    0},
        // Messages the settings or the subject keep as they are: why, and
        // what would make them pages.
        JournalSlip{"CONVERT in small letters", [](auto& st) { Settings(st, "[SETUP]\nCONVERT=yes\n"); },
                    Personal("Hi ^.htm"),
                    "not converted: SERVERS\\SEND\\VELLUMIX.INI:2: CONVERT=yes reads as NO: write YES (only capitals "
                    "count); CONVERT=NO converts only messages without a trigger, and this one is triggered",
                    nullptr,
                    "  " + kRun + "not converted: SERVERS\\SEND\\VELLUMIX.INI:2: CONVERT=yes reads as NO: write YES "
                                  "(only capitals count); CONVERT=NO converts only messages without a trigger, and "
                                  "this one is triggered. What to do: write CONVERT=YES in capitals in "
                                  "SERVERS\\SEND\\VELLUMIX.INI.",
                    0},
        JournalSlip{"no trigger and no section", [](auto& st) { Settings(st, "[SETUP]\nSYSTEM=YES\n"); },
                    Personal("Hi"),
                    "not converted: mail\\x.msg: no trigger: the subject has no ^.htm, and the settings have no "
                    "[DL1ABC] section: with CONVERT=YES only a triggered message is converted",
                    nullptr,
                    "  " + kRun + "not converted: mail\\x.msg: no trigger: the subject has no ^.htm, and the settings "
                                  "have no [DL1ABC] section: with CONVERT=YES only a triggered message is converted. "
                                  "What to do: add ^.htm to the subject, or a [DL1ABC] section, below [SETUP], to "
                                  "SERVERS\\SEND\\VELLUMIX.INI.",
                    0}),
    NameFromWhat());

// A run that found the station busy: its cause cannot stand any longer.
TEST(JournalSlip, ABusyStationPasses) {
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("SERVERS/SEND/VELLUMIX.LOG",
               "2026-12-16 10:11:12  x.msg  station busy: another run kept the station's lock: the message goes "
               "out as it came\n");
  const CheckRun review = RunCheck(st, {st.home()});
  EXPECT_EQ(review.status, 0) << review.output;
  EXPECT_NE(Unwrapped(review.output).find("  " + kRun + "station busy: another run kept the station's lock: the "
                                          "message goes out as it came (it passed with the other run)\n"),
            std::string::npos)
      << review.output;
}

// A first 7plus part announced nowhere for a fault of packet.ini: --log
// marks the run while the fault stands, with the fault's own words, and
// not once it is mended.
TEST(JournalSlip, NothingAnnouncedIsMarkedWhilePacketIniHoldsTheCause) {
  ScratchStation st;
  MakeHealthy(st);
  PublishClubLogs(st);
  st.WriteText("packet.ini", "PUB_DIR=nosuch\n");
  st.WriteText("mail/x.msg", Personal("logs", std::string(kSevenPlusBody)));
  ASSERT_EQ(st.Run("mail/x.msg"), 0);
  CheckRun log = RunCheck(st, {st.home(), "--log", "1"});
  EXPECT_EQ(log.status, 1) << log.output;
  EXPECT_NE(Unwrapped(log.output).find("! " + kRun + "nothing to announce: mail\\x.msg: nothing is announced: "
                                       "CLUBLOGS.ZIP is in none of HTMLIB, HTMLMID or the PUB_DIR tree, and the cause "
                                       "stands: packet.ini:1: PUB_DIR=nosuch is relative"),
            std::string::npos)
      << log.output;
  st.MakeFolder("nosuch");
  log = RunCheck(st, {st.home(), "--log", "1"});
  EXPECT_EQ(log.status, 0) << log.output;
  EXPECT_NE(Unwrapped(log.output).find("  " + kRun + "nothing to announce: "), std::string::npos) << log.output;
}

// A folder where the journal must be: no run can add its line, and the
// review and --log say so rather than "no journal yet".
TEST(JournalSlip, AFolderWhereTheJournalMustBeIsMarked) {
  ScratchStation st;
  MakeHealthy(st);
  st.MakeFolder("SERVERS/SEND/VELLUMIX.LOG");
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  ASSERT_EQ(st.Run("mail/x.msg"), 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{st.home()}, std::vector<std::string>{st.home(), "--log"}}) {
    const CheckRun check = RunCheck(st, arguments);
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(Unwrapped(check.output).find("! SERVERS\\SEND\\VELLUMIX.LOG: cannot be read: a folder, not a file: no "
                                           "run can add its line. What to do: move what stands at "
                                           "SERVERS\\SEND\\VELLUMIX.LOG out of the way"),
              std::string::npos)
        << check.output;
    EXPECT_EQ(check.output.find("no journal yet"), std::string::npos) << check.output;
  }
}

// --log with a count that is no number says what was wrong; with LOG=NO it
// says so, and still tells the runs the journal holds.
TEST(JournalSlip, LogNamesABadCountAndLogNo) {
  ScratchStation st;
  MakeHealthy(st);
  for (const char* bad : {"abc", "-3", "2x", "99999999999999999999999"}) {
    const CheckRun run = RunCheck(st, {st.home(), "--log", bad});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.output, "") << bad;  // the complaint goes to the error stream
  }
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  ASSERT_EQ(st.Run("mail/x.msg"), 0);
  LogOff(st);
  const CheckRun log = RunCheck(st, {st.home(), "--log", "1"});
  EXPECT_EQ(log.status, 0) << log.output;
  const std::vector<std::string> lines = FindingLines(log.output);
  ASSERT_GE(lines.size(), 3u) << log.output;
  EXPECT_EQ(lines[1], "  SERVERS\\SEND\\VELLUMIX.LOG: LOG=NO in [SETUP]: runs add no more lines");
  EXPECT_EQ(lines[2], "  SERVERS\\SEND\\VELLUMIX.LOG: the last 1 run of the 1 it holds, the newest last");
}

}  // namespace
}  // namespace vellumix::testing
