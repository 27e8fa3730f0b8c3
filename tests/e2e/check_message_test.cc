// vellumix-check HOME MESSAGE: what it foretells of a run, the page it
// writes (the very page a run makes), and the station left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

// The opening part, 001 of 002, is the one a run can announce. The case "later 7plus part" spells
// out a body with 002 instead and expects it to go out unconverted. The file name must match what
// PublishClubLogs puts in the folder and in the list.
constexpr std::string_view kSevenPlusBody =
    " go_7+. 001 of 002 CLUBLOGS.ZIP 0006144 0064 096 (7PLUS v2.2) \n(code)\n stop_7+. (CLUBLOGS.P01/02)\n";

// One row of the table: a change to a healthy station, a message, and what the check must say and
// return. A null make leaves the healthy station as it is.
struct MessageCase {
  // Handed to NameFromWhat as the source of the test's name. gtest refuses two tests of one name
  // in a suite, so keep these texts distinct.
  const char* what;
  std::function<void(const ScratchStation&)> make;  // on a healthy station
  std::string message;
  // A piece of the report, not the whole of it. Where it holds a leading "! " or two blanks, the
  // mark or its absence is part of what is tested.
  const char* finding;
  // 1 where something needs attention, 0 otherwise. A message that goes out unconverted is no
  // fault in itself: "plain text mark" is never converted and still expects 0, while a missing
  // PERSONAL.TXT expects 1.
  int status;
};

// The TEST of the same name below does not clash with this fixture: gtest registers the table
// under the prefix Cases/, so the two are separate suites.
class CheckMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CheckMessage, ForetellsTheRun) {
  ScratchStation st;
  MakeHealthy(st);
  // Calling an empty std::function throws std::bad_function_call, so rows with nullptr must be
  // passed over here.
  if (GetParam().make) GetParam().make(st);
  st.WriteText("mail/x.msg", GetParam().message);
  // Taken after the last write of the setup. Any earlier, and the message itself would count as a
  // change made by the check.
  Snapshot before = TakeSnapshot(st);
  CheckRun run = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  // The search goes through the unwrapped text, so that a line break in the report cannot split
  // the sought words. On failure the output is shown as it was printed.
  EXPECT_NE(Unwrapped(run.output).find(GetParam().finding), std::string::npos) << run.output;
  EXPECT_EQ(TakeSnapshot(st), before);
}

// A MESSAGE written as from the home folder, the check started elsewhere:
// the home folder's message is checked, with a note, and no fault is made
// of the home folders differing.
TEST(CheckMessage, ARelativeMessageIsTakenFromTheHomeFolder) {
  // The second station gets no files. It serves as a current folder in which mail/x.msg does not
  // exist, so the relative path can be met from the home folder alone.
  ScratchStation st, elsewhere;
  MakeHealthy(st);
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  // The third argument is the folder the check is started in. The home is given as a full path,
  // the message as a relative one.
  const CheckRun run = RunCheck(st, {st.home(), "mail/x.msg"}, elsewhere.home());
  EXPECT_EQ(run.status, 0) << run.output;
  // The two leading blanks stand where a fault would have its "! ", which fits the status 0
  // expected above.
  EXPECT_NE(Unwrapped(run.output).find("  MESSAGE mail/x.msg is not in the current folder: the one in the home folder, "),
            std::string::npos)
      << run.output;
  EXPECT_NE(Unwrapped(run.output).find("mail\\x.msg: to be converted: CONVERT=YES and triggered"), std::string::npos)
      << run.output;
}

// A template that keeps the message's own HTML, links and all.
void KeepData(const ScratchStation& st) { st.WriteText("template/blank00.htm", "$DATA"); }

// Puts the file and the list of its folder in place. The list is the caller's, so one helper
// serves both outcomes: "CLUBLOGS.ZIP Club logs" yields the announcement with "Club logs" as its
// description, and "OTHER.ZIP Other" leaves the file there but unlisted.
void PublishClubLogs(const ScratchStation& st, std::string_view list) {
  st.WriteText("pub/club/CLUBLOGS.ZIP", "zip");
  st.WriteText("pub/club/FILENAME.LST", list);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckMessage,
    ::testing::Values(
        MessageCase{"plain text mark", nullptr, Personal("Hi ^.txt"),
                    "the subject holds ^.txt or ^.cw: never converted", 0},
        MessageCase{"slash subject", nullptr, Personal("/ack"), "the subject starts with /: never converted", 0},
        MessageCase{"go_text block", nullptr, Personal("Hi ^.htm", "go_text\nx\nstop_text\n"),
                    "holds a go_text ... stop_text block: goes out unconverted", 0},
        MessageCase{"html block", nullptr, Personal("Hi ^.htm", "<HTML>\n</HTML>\n"),
                    "holds an HTML page (<html> ... </html>): goes out unconverted", 0},
        MessageCase{"later 7plus part", nullptr,
                    Personal("logs", " go_7+. 002 of 002 CLUBLOGS.ZIP\n stop_7+.\n"),
                    "carries part 002 of the 7plus file CLUBLOGS.ZIP: goes out unconverted; only part 001", 0},
        MessageCase{"7plus file found nowhere", nullptr, Personal("logs", kSevenPlusBody),
                    "! mail\\x.msg: nothing is announced: CLUBLOGS.ZIP is in none of HTMLIB, HTMLMID or the "
                    "PUB_DIR tree",
                    1},
        MessageCase{"7plus file not listed", [](auto& st) { PublishClubLogs(st, "OTHER.ZIP Other\n"); },
                    Personal("logs", kSevenPlusBody), "has no line for CLUBLOGS.ZIP", 1},
        MessageCase{"7plus file announced", [](auto& st) { PublishClubLogs(st, "CLUBLOGS.ZIP Club logs\n"); },
                    Personal("logs", kSevenPlusBody),
                    "CLUBLOGS.ZIP (folder club, \"Club logs\") to DL1ABC: \"Zap Information file.\" queued in "
                    "mail\\send",
                    0},
        MessageCase{"CONVERT=NO and triggered", [](auto& st) { Settings(st, "[SETUP]\nCONVERT=NO\n"); },
                    Personal("Hi ^.htm"),
                    "mail\\x.msg: CONVERT=NO converts only messages without a trigger, and this one is triggered",
                    0},
        MessageCase{"CONVERT in small letters and triggered", [](auto& st) { Settings(st, "[SETUP]\nCONVERT=yes\n"); },
                    Personal("Hi ^.htm"),
                    "SERVERS\\SEND\\VELLUMIX.INI:2: CONVERT=yes reads as NO: write YES (only capitals count); "
                    "CONVERT=NO converts only messages without a trigger, and this one is triggered",
                    1},
        MessageCase{"no trigger, no section", [](auto& st) { Settings(st, "[SETUP]\n"); }, Personal("Hi"),
                    "mail\\x.msg: no trigger: the subject has no ^.htm, and the settings have no [DL1ABC] section: "
                    "with CONVERT=YES only a triggered message is converted",
                    0},
        MessageCase{"the addressee's section", nullptr, Personal("Hi"),
                    "VELLUMIX.INI:5: [DL1ABC] is the addressee's section: it sets off the trigger", 0},
        MessageCase{"reading stops above SETUP", [](auto& st) { Settings(st, "[ALL]\nSYSTEM=YES\n[SETUP]\n"); },
                    Personal("Hi ^.htm"),
                    "VELLUMIX.INI:1: reading stops at [ALL]: the message is triggered and [ALL] is neither "
                    "[SETUP] nor the addressee's",
                    1},  // [SETUP] below [ALL] is a fault of the station this message meets
        MessageCase{"named template", [](auto& st) {
                      Settings(st, "[SETUP]\nTEMPLATE=news.htm\n");
                      // Without this file the row would turn into "named template missing" further
                      // down, which expects status 1.
                      st.WriteText("template/news.htm", "$DATA");
                    },
                    Personal("Hi ^.htm"), "template\\news.htm: the template, as TEMPLATE names it", 0},
        MessageCase{"link to a missing picture", KeepData,
                    Personal("Hi ^.htm", "<IMG SRC=\"../htmlib/gone.gif\">\n"),
                    "! mail\\x.msg:6: links to htmlib\\gone.gif, which is not in the library", 1},
        MessageCase{"a picture used three times",
                    [](auto& st) {
                      // Uses are counted by occurrence, not by line or by distinct file: two on
                      // the first line and one on the second make 3. The row writes no logo.gif
                      // and leans on the healthy station's.
                      st.WriteText("template/blank00.htm",
                                   "<IMG SRC=\"../htmlib/logo.gif\">$TEXT<IMG SRC=\"../htmlib/logo.gif\">\n"
                                   "<IMG SRC=\"../htmlib/logo.gif\">\n");
                    },
                    Personal("Hi ^.htm"), "  htmlib.log: counts 3 uses of htmlib\\logo.gif\n", 0},
        MessageCase{"picture waiting in 7decode",
                    [](auto& st) {
                      // The link stands in the message, not in the template, so the template has
                      // to carry the message's HTML into the page for the picture to count as
                      // used.
                      KeepData(st);
                      // The picture lies in 7decode and not in htmlib. That is what sets this row
                      // apart from gone.gif above, which is in neither and is told as a fault.
                      st.WriteText("7decode/new.gif", "GIF");
                    },
                    Personal("Hi ^.htm", "<IMG SRC=\"../htmlib/new.gif\">\n"),
                    "htmlib.log: moves 7decode\\new.gif to htmlib\\new.gif", 0},
        MessageCase{"report without mail receive", [](auto& st) { st.Remove("mail/receive"); },
                    Personal("Hi ^.htm"),
                    "! mail\\receive\\: missing, so a \"Vellumix Report\" naming the addressee and template "
                    "(SYSTEM) cannot be written: the message goes out unconverted",
                    1},
        MessageCase{"PERSONAL.TXT missing", [](auto& st) { st.Remove("PERSONAL.TXT"); }, Personal("Hi ^.htm"),
                    "! PERSONAL.TXT: missing or unreadable: the message goes out as it came", 1},
        MessageCase{"no blank template and no TEMPLATE", [](auto& st) { st.Remove("template/blank00.htm"); },
                    Personal("Hi ^.htm"),
                    "! template\\: no blank template exists: the message goes out unconverted", 1},
        MessageCase{"named template missing", [](auto& st) { Settings(st, "[SETUP]\nTEMPLATE=gone.htm\n"); },
                    Personal("Hi ^.htm"),
                    // The cause, at its line; the run's end at template\gone.htm is its consequence.
                    "! SERVERS\\SEND\\VELLUMIX.INI:2: TEMPLATE=gone.htm: template\\gone.htm does not exist, so "
                    "the messages this section converts go out unconverted. What to do: put the template "
                    "template\\gone.htm in place, or correct the name on this line.",
                    1},
        MessageCase{"bulletin sent again as text", [](auto& st) { Settings(st, "[SETUP]\nASCII=YES\n"); },
                    Message("B", "ALL", "@WW", "News ^.htm", "1_X", "news\n"),
                    "mail\\send\\: receives the bulletin again as plain text, marked ^.txt (ASCII)", 0}),
    NameFromWhat());

// The station's own faults, where a message meets them: told in the message
// check too, marked !; where it does not, left to the station review.
struct FaultMet {
  const char* what;
  std::function<void(const ScratchStation&)> make;  // on a healthy station
  // Must be found in the station review in every row, whatever met says. The leading "! " belongs
  // to it.
  const char* finding;
  // Whether the message check tells the fault too. It settles both the text and the exit status
  // expected there.
  bool met;
  // Stands last with a default, so that rows may leave it out. The default has the ^.htm trigger,
  // so the run gets as far as the settings and the template.
  std::string message = Personal("Hi ^.htm");
};

class CheckMessageMeetsStationFaults : public ::testing::TestWithParam<FaultMet> {};

TEST_P(CheckMessageMeetsStationFaults, WhereThePageOrItsSettingsMeetThem) {
  ScratchStation st;
  MakeHealthy(st);
  // No test for null as in CheckMessage: each row here brings its own fault, since a healthy
  // station would have none to find.
  GetParam().make(st);
  // Written before the first check, so that the review and the message check see the same station.
  st.WriteText("mail/x.msg", GetParam().message);
  CheckRun station = RunCheck(st, {st.home()});
  // Guards the rows with met set to false. A misspelt finding would be absent from the message
  // check as well, and such a row would pass without testing anything.
  ASSERT_NE(Unwrapped(station.output).find(GetParam().finding), std::string::npos)
      << "the station review finds it:\n" << station.output;
  CheckRun run = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  // Compares presence with met, so one line serves both directions: a fault that should be told
  // and is not fails, and so does one told needlessly.
  EXPECT_EQ(Unwrapped(run.output).find(GetParam().finding) != std::string::npos, GetParam().met) << run.output;
  // For a row with met set to false this asks more than silence about the one fault: nothing else
  // may need attention either, so the change must not bring in a second fault.
  EXPECT_EQ(run.status, GetParam().met ? 1 : 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CheckMessageMeetsStationFaults,
    ::testing::Values(
        FaultMet{"a name in the page's fragment that is no variable",
                 [](auto& st) { st.WriteText("template/HEAD.VLX", "<H1>$SUBJECT $CALLSIGN</H1>\n"); },
                 "! template\\HEAD.VLX:1: $CALLSIGN is no variable", true},
        FaultMet{"a fragment of the page that brings itself in",
                 [](auto& st) {
                   st.WriteText("template/FOOTER.VLX", "<HR>$FOOTER\n");
                   // The template has to name $FOOTER, or the page might never reach the fragment
                   // and the fault would not be met.
                   st.WriteText("template/blank00.htm", "<HTML>$HEAD\n$TEXT $FOOTER</HTML>\n");
                 },
                 "! template\\FOOTER.VLX:1: $FOOTER brings this fragment into itself", true},
        FaultMet{"a blank call sign the page prints",
                 [](auto& st) {
                   st.WriteText("PERSONAL.TXT", "$MYCALL=\n$QRA=JO40KH\n");
                   // Printing $MYCALL in the page is what this row is about; the next one leaves
                   // the template alone and meets the same blank line through the report.
                   st.WriteText("template/blank00.htm", "<HTML>$TEXT by $MYCALL, $QRA</HTML>\n");
                 },
                 "! PERSONAL.TXT:1: no $MYCALL: the line is blank", true},
        FaultMet{"a blank call sign that signs the report",
                 [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=\n"); },
                 "! PERSONAL.TXT:1: no $MYCALL: the line is blank", true},
        FaultMet{"a profile value the page prints, in small letters",
                 [](auto& st) {
                   st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$qth=Springfield\n");
                   st.WriteText("template/blank00.htm", "<HTML>$TEXT from $QTH</HTML>\n");
                 },
                 "! PERSONAL.TXT:2: \"$qth=Springfield\" sets nothing", true},
        FaultMet{"a profile value the page does not print",
                 [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$qth=Springfield\n"); },
                 "! PERSONAL.TXT:2: \"$qth=Springfield\" sets nothing", false},
        FaultMet{"SETUP below a section that stops the reading",
                 [](auto& st) { Settings(st, "[ALL]\nCOPY=YES\n[SETUP]\nSYSTEM=YES\n[DL1ABC]\nCOPY=NO\n"); },
                 "! SERVERS\\SEND\\VELLUMIX.INI:3: [SETUP] comes after [ALL] (line 1)", true},
        FaultMet{"a slip in SETUP", [](auto& st) { Settings(st, "[SETUP]\nsystem=YES\n"); },
                 "! SERVERS\\SEND\\VELLUMIX.INI:2: system=YES is passed over", true},
        // CONVERT= decides after the settings are read; a subject mark before.
        FaultMet{"a slip in SETUP, CONVERT=NO keeping the message",
                 [](auto& st) { Settings(st, "[SETUP]\nCONVERT=NO\nsystem=YES\n"); },
                 "! SERVERS\\SEND\\VELLUMIX.INI:3: system=YES is passed over", true},
        FaultMet{"a slip in SETUP, a subject mark keeping the message",
                 [](auto& st) { Settings(st, "[SETUP]\nsystem=YES\n"); },
                 "! SERVERS\\SEND\\VELLUMIX.INI:2: system=YES is passed over", false, Personal("Hi ^.txt")},
        FaultMet{"a slip in the addressee's own section",
                 [](auto& st) { Settings(st, "[SETUP]\nSYSTEM=YES\n[DL1ABC]\nCOPPY=YES\n"); },
                 "! SERVERS\\SEND\\VELLUMIX.INI:4: \"COPPY\" is no key Vellumix knows", true},
        FaultMet{"a slip in another addressee's section",
                 [](auto& st) { Settings(st, "[SETUP]\nSYSTEM=YES\n[DL9XYZ]\nCOPPY=YES\n"); },
                 "! SERVERS\\SEND\\VELLUMIX.INI:4: \"COPPY\" is no key Vellumix knows", false},
        FaultMet{"a fault in a template the message does not use",
                 [](auto& st) {
                   Settings(st, "[SETUP]\nTEMPLATE=news.htm\n");
                   st.WriteText("template/news.htm", "<HTML>$TEXT</HTML>\n");
                   // The fault sits in a template that TEMPLATE does not name. The review looks at
                   // it all the same, while the page is made from news.htm.
                   st.WriteText("template/other.htm", "<HTML>$TEXT $CALLSIGN</HTML>\n");
                 },
                 "! template\\other.htm:1: $CALLSIGN is no variable", false},
        FaultMet{"a log line edited by hand, in the log the page counts a use in",
                 [](auto& st) {
                   // Carries the message's link to logo.gif into the page, which makes the run
                   // count a use in htmlib.log and so meet the bad line. The row after this one
                   // has no such link and expects silence.
                   KeepData(st);
                   st.WriteText("htmlib.log", "logo.gif 16 Dec\n");
                 },
                 "! htmlib.log:1: logo.gif 16 Dec is not a line of the log", true,
                 Personal("Hi ^.htm", "<IMG SRC=\"../htmlib/logo.gif\">\n")},
        FaultMet{"a log line edited by hand, the page linking to no library file",
                 [](auto& st) { st.WriteText("htmlib.log", "logo.gif 16 Dec\n"); },
                 "! htmlib.log:1: logo.gif 16 Dec is not a line of the log", false},
        // The run announces nothing, and the reason lies in packet.ini.
        FaultMet{"a PUB_DIR that names no folder, for a 7plus file",
                 [](auto& st) { st.WriteText("packet.ini", "PUB_DIR=/no/such/folder\n"); },
                 "! packet.ini:1: PUB_DIR=/no/such/folder is no folder", true, Personal("logs", std::string(kSevenPlusBody))},
        FaultMet{"a PUB_DIR that names no folder, for a page",
                 [](auto& st) { st.WriteText("packet.ini", "PUB_DIR=/no/such/folder\n"); },
                 "! packet.ini:1: PUB_DIR=/no/such/folder is no folder", false}),
    NameFromWhat());

// One cause, one !: where a station's fault names the file the run ends
// at, the end is told as its consequence, without a ! of its own.
TEST(CheckMessageMeetsStationFaults, TheCauseCarriesTheMarkNotItsConsequence) {
  ScratchStation st;
  MakeHealthy(st);
  Settings(st, "[SETUP]\nTEMPLATE=gone.htm\n");
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  CheckRun run = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string output = Unwrapped(run.output);
  // The line break and two blanks in front are the point: the consequence is told on a line of its
  // own, without the mark.
  EXPECT_NE(output.find("\n  template\\gone.htm: the template cannot be opened: the message goes out unconverted\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(output.find("\n1 finding needs attention (marked !).\n"), std::string::npos) << run.output;
}

// Where the run itself ends at a station's fault, the fault is told once.
TEST(CheckMessageMeetsStationFaults, OnceWhereTheRunEndsAtIt) {
  ScratchStation st;
  MakeHealthy(st);
  st.Remove("packet.ini");
  st.WriteText("mail/x.msg", Personal("logs", std::string(kSevenPlusBody)));
  CheckRun run = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string output = Unwrapped(run.output);
  const std::size_t first = output.find("! packet.ini:");
  // Must stop the test. With npos, first + 1 wraps round to 0, the next search would find nothing
  // either, and "told once" would pass for a fault that was not told at all.
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(output.find("! packet.ini:", first + 1), std::string::npos) << run.output;
  // Searched from the fault onwards, so that advice printed earlier in the report cannot stand in
  // for it.
  EXPECT_NE(output.find("What to do: put Corvina's packet.ini back in the home folder", first), std::string::npos)
      << run.output;
}

// A home without mail\, the message elsewhere: the run cannot make its
// page there, and the check must not foretell a page or a library move.
TEST(CheckMessageText, AHomeWithoutMailMakesNoPage) {
  ScratchStation st;
  MakeHealthy(st);
  KeepData(st);
  st.WriteText("7decode/new.gif", "GIF");
  st.Remove("mail");
  st.WriteText("post/x.msg", Personal("Hi ^.htm", "<IMG SRC=\"../htmlib/new.gif\">\n"));
  CheckRun run = RunCheck(st, {st.home(), st.Path("post/x.msg")});
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string output = Unwrapped(run.output);
  EXPECT_NE(output.find("! mail\\: missing: the page cannot be made there, the message goes out unconverted"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(output.find("moves 7decode"), std::string::npos) << run.output;
}

TEST(CheckMessageText, TheSubjectAsThePageHasItAndTheTimeOnTheAir) {
  ScratchStation st;
  MakeHealthy(st);
  // No variables, so the template adds exactly 1200 bytes to the page. The report's times follow
  // from 1238 bytes at 10 bits each: 12380 / 1200 is 10.3, told as 10 s, and 12380 / 9600 is 1.3,
  // told as 1 s.
  st.WriteText("template/blank00.htm", std::string(1200, 'x'));
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  CheckRun run = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  // A template without the message's text is marked, at the template.
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string output = Unwrapped(run.output);
  EXPECT_NE(output.find("! template\\blank00.htm: brings in no $TEXT or $DATA"), std::string::npos) << run.output;
  // The page's subject has two blanks before ^.htm where the message had one; the doubled blank is
  // meant.
  EXPECT_NE(output.find("the page replaces the message; its subject: \"Hi  ^.htm\""), std::string::npos) << run.output;
  // 1200 bytes of template and 38 of header lines on the disk: 12380 bits.
  EXPECT_NE(output.find("  mail\\x.msg: the page is 1238 bytes, the message 44: on the air about 10 s at 1200 "
                        "baud, 1 s at 9600 baud\n"),
            std::string::npos)
      << run.output;
}

// A page Vellumix made already, sent again or checked afterwards, is told
// as one: the template its marker comment names, and when it was written.
TEST(CheckMessageText, APageAlreadyMadeIsToldAsOne) {
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("template/blank00.htm", "<HTML>\n$TEXT\n</HTML>\n");
  st.WriteText("mail/x.msg", Personal("Hi ^.htm", "hello\n"));
  ASSERT_EQ(st.Run(), 0);
  // Kept for the end of the test, where a second run must leave these very bytes.
  const std::string page = st.ReadBytes("mail/x.msg");
  ASSERT_NE(page.find("<!-- Vellumix Plus for Corvina (template blank00.htm)"), std::string::npos) << page;
  CheckRun run = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  EXPECT_EQ(run.status, 0) << run.output;
  // Breaks off after the first digits of the time, since the rest changes with the clock. The same
  // words are sought in the check's report and in the journal, so the two must agree.
  const std::string said =
      "mail\\x.msg: was already converted by Vellumix: a page made from the template blank00.htm, written 20";
  EXPECT_NE(Unwrapped(run.output).find(said), std::string::npos) << run.output;
  // The page holds <HTML> from its template, so it would also fit the finding for a message that
  // brings its own HTML. The more exact reason has to win and the general one stay unsaid.
  EXPECT_EQ(run.output.find("holds an HTML page"), std::string::npos) << run.output;
  // The run sends it as it is, and its journal line says why.
  ASSERT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadBytes("mail/x.msg"), page);
  EXPECT_NE(st.LastJournalLine().find("block found: " + said), std::string::npos) << st.LastJournalLine();
}

TEST(CheckMessageHome, AHomeOtherThanTheMessagesIsTold) {
  ScratchStation st;
  ScratchStation other;
  MakeHealthy(st);
  // Both stations are healthy, so the status 1 can come from the differing homes and not from a
  // fault in either.
  MakeHealthy(other);
  other.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  CheckRun run = RunCheck(st, {st.home(), other.Path("mail/x.msg")});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(Unwrapped(run.output).find("a run takes its home folder from the message's path"), std::string::npos)
      << run.output;
}

// Two copies of one station at one clock: the page the check writes is the
// page the run puts in place, and the checked copy is left as it was.
struct PageCase {
  // There is no finding or status here: each row must be a message that converts without a fault,
  // as the test demands status 0 and a changed message.
  const char* what;
  std::function<void(const ScratchStation&)> make;
  std::string message;
};

class CheckPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(CheckPage, IsThePageTheRunMakes) {
  ScratchStation checked;
  ScratchStation converted;
  // Takes the page written by --page. Inside the checked station the file would show up as a
  // difference between the snapshots.
  ScratchStation outside;
  // Both copies get the same steps in the same order. The list holds pointers because a braced
  // list of stations would copy them.
  for (const ScratchStation* st : {&checked, &converted}) {
    MakeHealthy(*st);
    GetParam().make(*st);
    st->WriteText("mail/x.msg", GetParam().message);
    // What a killed run left: the run removes it, the check must not.
    st->WriteText("mail/~vx77.tmp", "half a page");
  }
  Snapshot before = TakeSnapshot(checked);
  CheckRun run = RunCheck(checked, {checked.home(), checked.Path("mail/x.msg"), "--page", outside.Path("page")});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(TakeSnapshot(checked), before);

  ASSERT_EQ(converted.Run(), 0);
  // Without this, a message left as it came could be compared with an equally unconverted page and
  // prove nothing.
  ASSERT_NE(converted.ReadBytes("mail/x.msg"), GetParam().message) << "the run made no page";
  // Compared byte by byte, so line ends, the marker comment and the times in the page count too.
  // The first row prints $SS, which holds because both programs go by one clock.
  EXPECT_EQ(outside.ReadBytes("page"), converted.ReadBytes("mail/x.msg"));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, CheckPage,
    ::testing::Values(
        PageCase{"blank template and fragments",
                 [](auto& st) { st.WriteText("template/blank20.htm", "<B>$MYCALL $DD $MMM $SS</B>$HEAD\n$TEXT"); },
                 Personal("Field day ^.htm", "> quoted\n\nsecond <para> & more\n")},
        PageCase{"named template, follow-ups and a picture moved in",
                 [](auto& st) {
                   // The subject "Club news" has no ^.htm. The trigger comes from [ALL], which is
                   // the section of the bulletin's addressee ALL, and that section also names the
                   // template.
                   st.WriteText("SERVERS/SEND/VELLUMIX.INI",
                                "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\nNEWLINE=YES\n[ALL]\nTEMPLATE=news.htm\n");
                   st.WriteText("template/news.htm", "<HTML>$HEAD\n$DATA\n$TEXT<IMG SRC=\"../htmlib/logo.gif\"></HTML>");
                   // The run moves this picture into htmlib while making the page. The check has
                   // to write the same page with the picture still in 7decode, which the snapshot
                   // confirms.
                   st.WriteText("7decode/new.gif", "GIF");
                 },
                 Message("B", "ALL", "@WW", "Club news", "0815_X", "<IMG SRC=\"../htmlib/new.gif\">\nline\n")}),
    NameFromWhat());

// The example station is the one a newcomer runs first: it is sound.
void CopyExampleStation(const ScratchStation& st) {
  // The scratch home exists already, so the contents go into it, and overwrite_existing keeps a
  // file of the same name from being an error. Other failures throw and end the test.
  fs::copy(VELLUMIX_SOURCE_DIR "/examples/station", st.home(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TEST(CheckExampleStation, IsSoundAndChangesNothing) {
  ScratchStation st;
  CopyExampleStation(st);
  Snapshot before = TakeSnapshot(st);
  // The home is "." and the check starts inside it, the way the README has the newcomer do it.
  CheckRun run = RunCheck(st, {"."}, st.home());
  EXPECT_EQ(run.status, 0) << run.output;
  std::string output = Unwrapped(run.output);
  EXPECT_EQ(output.find("\n!"), std::string::npos) << run.output;
  EXPECT_TRUE(output.ends_with("\nNothing needs attention.\n")) << run.output;
  EXPECT_NE(output.find("the encoder loads and encodes a test file correctly"), std::string::npos);
  EXPECT_EQ(TakeSnapshot(st), before);
}

// The output the README shows after `command` (up to the next command or
// the end of its block), as the program printed it.
std::string ShownInReadme(std::string_view command) {
  std::ifstream file(VELLUMIX_SOURCE_DIR "/README.md", std::ios::binary);
  // The extra parentheses round the first iterator are needed: without them the line would declare
  // a function instead of a string.
  const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t start = readme.find(command);
  // The returned text equals no real output, so the comparison in the test fails and names the
  // command that was sought.
  if (start == std::string::npos) return "(not in the README: " + std::string(command) + ")";
  const std::size_t from = start + command.size();
  std::size_t end = readme.find("\n$ ", from);
  // Whichever comes first ends the output. If neither is there, end stays npos, end + 1 wraps to
  // 0, and the count below becomes so large that substr takes the rest of the file.
  end = std::min(end, readme.find("\n```", from));
  // The + 1 keeps the line break that the end mark begins with, as it closes the last line of the
  // output. For "a\n$ b" the result is "a\n".
  std::string shown = readme.substr(from, end + 1 - from);
  if (shown.ends_with("\n\n")) shown.pop_back();  // the blank line between two commands
  return shown;
}

// The README's three outputs are the program's own: the example station, a
// copy with a key misspelt, a copy without mail\send.
TEST(CheckExampleStation, TheReadmeShowsWhatTheCheckSays) {
  if (CheckProgramUnderTest().ends_with(".exe")) GTEST_SKIP() << "the README shows the Linux build";
  ScratchStation sound, slip, unconverted;
  for (const ScratchStation* st : {&sound, &slip, &unconverted}) CopyExampleStation(*st);
  std::string settings = slip.ReadBytes("SERVERS/SEND/VELLUMIX.INI");
  // Swaps the 8 letters of TEMPLATE for the 7 of TEMPLTE and leaves "=news.htm" standing. Should
  // the example lose that line, find gives npos and replace throws std::out_of_range.
  settings.replace(settings.find("TEMPLATE=news.htm"), 8, "TEMPLTE");
  slip.WriteBytes("SERVERS/SEND/VELLUMIX.INI", settings);
  unconverted.Remove("mail/send");
  // The raw output is compared here, not the unwrapped one, so the README must match in its line
  // breaks too. Starting in the home with "." keeps the scratch folder's path out of the command.
  EXPECT_EQ(RunCheck(sound, {"."}, sound.home()).output,
            ShownInReadme("$ cd examples/station && ../../build/vellumix-check .\n"));
  // The line before the command is part of the search text. It picks this block out from other
  // places in the README where the same check is run.
  EXPECT_EQ(RunCheck(slip, {"."}, slip.home()).output, ShownInReadme("cd /tmp/club\n$ vellumix-check .\n"));
  EXPECT_EQ(RunCheck(unconverted, {".", "mail/m0002.msg"}, unconverted.home()).output,
            ShownInReadme("rm -r mail/send\n$ vellumix-check . mail/m0002.msg\n"));
}

TEST(CheckExampleStation, PagesAreThePagesTheRunMakes) {
  // Fresh copies for each message, so that the pictures, log lines and follow-ups of the first run
  // cannot change the page of the second.
  for (const char* message : {"mail/m0001.msg", "mail/m0002.msg"}) {
    ScratchStation checked;
    ScratchStation converted;
    ScratchStation outside;
    CopyExampleStation(checked);
    CopyExampleStation(converted);
    CheckRun run = RunCheck(checked, {".", message, "--page", outside.Path("page")}, checked.home());
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(converted.Run(message), 0);
    EXPECT_EQ(outside.ReadBytes("page"), converted.ReadBytes(message)) << message;
  }
}

}  // namespace
}  // namespace vellumix::testing
