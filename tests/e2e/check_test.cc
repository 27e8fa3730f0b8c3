// vellumix-check run as the operator runs it, on scratch stations: each
// finding it should make, what it foretells of a run, the page it writes,
// and that the station is the same afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <tuple>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/host_names.h"
#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

// Starts the check program on scratch stations and compares its exit status and printed text with
// what the station calls for. Most tests build a healthy station, change one thing and search the
// report; two tables hold the changes, one for those that must be marked as faults and one for
// those that deserve only a note. Status 0 means that nothing needs attention, 1 that a fault was
// found, and 2 that the arguments or the home folder could not be used. Reports are wrapped for
// the screen, so longer findings are sought in the unwrapped text. Snapshots taken before and
// after show that a review, or asking the main program for its version, changes no file.
TEST(CheckStation, HealthyStationNeedsNoAttention) {
  ScratchStation st;
  MakeHealthy(st);
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Nothing needs attention."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("the encoder loads and encodes a test file correctly"), std::string::npos)
      << run.output;
  // Sought in the unwrapped text, because this sentence is longer than a report line and may be
  // broken at a blank that depends on the layout.
  EXPECT_NE(Unwrapped(run.output).find("1 of the 60 blank templates blank00.htm to blank59.htm exist: blank00.htm"),
            std::string::npos)
      << run.output;
}

// A change that must raise an alarm. `finding` may be any part of the report: where it begins with
// "! " it pins the mark as well, elsewhere only the words, and the exit status then shows that
// something was marked.
struct StationSlip {
  const char* what;
  std::function<void(const ScratchStation&)> make;
  std::string finding;  // a line of the output holds this
};

class CheckStationSlips : public ::testing::TestWithParam<StationSlip> {};

// Checks three things for each row: exit status 1, the finding in the unwrapped text, and the
// width of the lines as printed. A row whose change is only worth a note fails at the status and
// belongs in the table of notes.
TEST_P(CheckStationSlips, AreFoundAndExplained) {
  ScratchStation st;
  MakeHealthy(st);
  GetParam().make(st);
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 1) << run.output;
  // The raw output goes into the failure message though the search uses the unwrapped text, so
  // that a reader sees the report as an operator would.
  EXPECT_NE(Unwrapped(run.output).find(GetParam().finding), std::string::npos) << run.output;
  // Walks the raw output, not the unwrapped text, since the width is a matter of where the report
  // breaks its lines.
  std::size_t start = 0;
  while (start < run.output.size()) {
    std::size_t end = run.output.find('\n', start);
    // The difference leaves out the line feed, so a line may itself have 79 characters.
    EXPECT_LE(end - start, 79u) << run.output.substr(start, end - start);
    start = end + 1;
  }
}

// A PUB_DIR of `length` characters under pub/, made and named in packet.ini.
void LongPubDir(const ScratchStation& st, std::size_t length) {
  // `length` counts the whole absolute path, the scratch station's part included, so the number of
  // letters added depends on where the station lies. If the path to pub/ has 30 characters, a
  // length of 70 adds 40. The path to pub/ must not be longer than `length`, as the subtraction is
  // unsigned.
  std::string folder = st.Path("pub/");
  folder += std::string(length - folder.size(), 'p');
  // MakeFolder takes a path within the station, so the home part is cut off again; packet.ini on
  // the next line gets the absolute path.
  st.MakeFolder(folder.substr(st.home().size()));
  st.WriteText("packet.ini", "PUB_DIR=" + folder + "\n");
}

// The PUB_DIR packet.ini names.
std::string PubDir(const ScratchStation& st) {
  // Reads the folder back from the file, so a row need not hand it on. It relies on a PUB_DIR=
  // line closed by a line feed, as LongPubDir writes it.
  const std::string text = st.ReadText("packet.ini");
  // 8 is the length of "PUB_DIR=", so the value starts right after the equals sign.
  const std::size_t start = text.find("PUB_DIR=") + 8;
  return text.substr(start, text.find('\n', start) - start);
}

// Each row has to leave the station with at least one fault, since the test asks for exit status
// 1. Expected paths are written with backslashes, as the report prints them, while the paths given
// to the station helpers use forward slashes.
INSTANTIATE_TEST_SUITE_P(
    Slips, CheckStationSlips,
    ::testing::Values(
        StationSlip{"lower-case key", [](auto& st) { Settings(st, "[SETUP]\nconvert=NO\n"); },
                    "! SERVERS\\SEND\\VELLUMIX.INI:2: convert=NO is passed over: a line that starts with a "
                    "small letter is taken as a comment. What to do: write the key in capitals: CONVERT=NO."},
        StationSlip{"unknown key", [](auto& st) { Settings(st, "[SETUP]\nCONVERTS=NO\n"); },
                    "VELLUMIX.INI:2: \"CONVERTS\" is no key Vellumix knows"},
        StationSlip{"key before any section", [](auto& st) { Settings(st, "SYSTEM=YES\n[SETUP]\n"); },
                    "VELLUMIX.INI:1: SYSTEM=YES is passed over: it stands before any section"},
        StationSlip{"yes by accident", [](auto& st) { Settings(st, "[SETUP]\nSYSTEM=YESTERDAY\n"); },
                    "VELLUMIX.INI:2: SYSTEM=YESTERDAY is read as yes"},
        StationSlip{"no by accident", [](auto& st) { Settings(st, "[SETUP]\nCOPY=Yes\n"); },
                    "VELLUMIX.INI:2: COPY=Yes is read as no"},
        StationSlip{"journal turned off in an addressee's section",
                    [](auto& st) { Settings(st, "[SETUP]\nSYSTEM=YES\n[DL1ABC]\nLOG=NO\n"); },
                    "VELLUMIX.INI:4: LOG=NO is passed over: the run journal is turned off in [SETUP] only"},
        StationSlip{"addressee above SETUP", [](auto& st) { Settings(st, "[ALL]\nCOPY=YES\n[SETUP]\n"); },
                    "VELLUMIX.INI:3: [SETUP] comes after [ALL] (line 1)"},
        StationSlip{"section name cut", [](auto& st) { Settings(st, "[SETUP]\n[VERYLONGCALL]\n"); },
                    "VELLUMIX.INI:2: [VERYLONGCALL] is read as [VERYLONGCA]"},
        StationSlip{"template missing", [](auto& st) { Settings(st, "[SETUP]\nTEMPLATE=gone.htm\n"); },
                    "VELLUMIX.INI:2: TEMPLATE=gone.htm: template\\gone.htm does not exist"},
        StationSlip{"no blank templates", [](auto& st) { st.Remove("template/blank00.htm"); },
                    "template\\: none of the 60 blank templates blank00.htm to blank59.htm exists"},
        StationSlip{"fragment missing",
                    [](auto& st) { st.WriteText("template/blank07.htm", "<P>\n$HEAD $FOOTER\n"); },
                    "! template\\blank07.htm:2: $FOOTER is no variable, and there is no fragment "
                    "template\\FOOTER.VLX: the page shows nothing in its place. What to do: correct the name on "
                    "this line, or make the fragment template\\FOOTER.VLX."},
        StationSlip{"fragment missing in a fragment", [](auto& st) { st.WriteText("template/HEAD.VLX", "$LOGO\n"); },
                    "! template\\HEAD.VLX:1: $LOGO is no variable, and there is no fragment template\\LOGO.VLX"},
        StationSlip{"fragment names itself",
                    [](auto& st) {
                      // The fragment names itself, and the template on the next line brings it in,
                      // so the loop is reached from a page. The finding is expected at the
                      // fragment, where the line to correct stands, and not at the template.
                      st.WriteText("template/LOOP.VLX", "<B>$LOOP</B>");
                      st.WriteText("template/blank01.htm", "$LOOP");
                    },
                    "! template\\LOOP.VLX:1: $LOOP brings this fragment into itself: the page repeats it up to 14 "
                    "times. What to do: take $LOOP out of this line."},
        StationSlip{"nesting of 15 fragments",
                    [](auto& st) {
                      // Writes F1 to F14, each naming the next: F1 holds $F2, and F14 holds $F15.
                      for (int i = 1; i < 15; ++i)
                        st.WriteText("template/F" + std::to_string(i) + ".VLX", "$F" + std::to_string(i + 1));
                      // F15 ends the chain with plain text, so nothing here is missing or loops.
                      // The chain is 15 deep, one more than the 14 the finding allows, and depth
                      // is the only thing wrong.
                      st.WriteText("template/F15.VLX", "end");
                      st.WriteText("template/blank02.htm", "$F1");
                    },
                    "! template\\blank02.htm:1: $F1 brings in fragments more than 14 deep, one inside the other "
                    "($F1 -> $F2"},
        StationSlip{"profile key in lower case",
                    [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$qth=Springfield\n"); },
                    "PERSONAL.TXT:2: \"$qth=Springfield\" sets nothing: keys are matched in capitals ($QTH)"},
        StationSlip{"profile key without $",
                    [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\nQRA=JO40KH\n"); },
                    "PERSONAL.TXT:2: \"QRA=JO40KH\" sets nothing: the key needs its $ ($QRA)"},
        StationSlip{"profile line after a blank",
                    [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n $QTH=Springfield\n"); },
                    "PERSONAL.TXT:2: \" $QTH=Springfield\" sets nothing: a key must start the line"},
        StationSlip{"no call sign", [](auto& st) { st.WriteText("PERSONAL.TXT", "$QTH=Springfield\n"); },
                    "PERSONAL.TXT: no $MYCALL"},
        StationSlip{"malformed log line", [](auto& st) { st.WriteText("htmlib.log", "logo.gif 16 Dec\n"); },
                    "! htmlib.log:1: logo.gif 16 Dec is not a line of the log: its fifth word is no count"},
        StationSlip{"PUB_DIR names no folder",
                    [](auto& st) { st.WriteText("packet.ini", "PUB_DIR=no/such/folder\n"); },
                    "! packet.ini:1: PUB_DIR=no/such/folder is relative: a run reads it from the folder Corvina "
                    "starts it in, and from the home folder that is no\\such\\folder\\, which is no folder"},
        StationSlip{"PUB_DIR past what a line holds",
                    // 85 characters: the run reads the first 71, a folder that does not exist.
                    [](auto& st) { LongPubDir(st, 85); },
                    " is 85 characters long, but the run reads only the first 79 characters of a line, so it looks "
                    "in PUB_DIR="},
        StationSlip{"TEMPLATE past what a line holds",
                    [](auto& st) {
                      // The name has 76 characters, and with "TEMPLATE=" the line has 85. Of the
                      // 79 that are read, 9 go to the key, which leaves 70 for the value: 70 times
                      // "t", with the ending lost.
                      std::string name = std::string(72, 't') + ".htm";
                      // The template exists under its full name, so the finding must come from the
                      // length of the line and not from a file the operator forgot.
                      st.WriteText("template/" + name, "$TEXT");
                      st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=" + name + "\n");
                    },
                    "is longer than the 79 characters a line holds: the run takes the value \"" +
                        std::string(70, 't') + "\", its first 70 characters"},
        StationSlip{"packet.ini missing", [](auto& st) { st.Remove("packet.ini"); },
                    "packet.ini: missing or unreadable: no 7plus file is announced"},
        StationSlip{"TEMP missing", [](auto& st) { st.Remove("TEMP"); }, "! TEMP\\: missing"},
        StationSlip{"mail send missing", [](auto& st) { st.Remove("mail/send"); }, "! mail\\send\\: missing"},
        StationSlip{"mail receive missing", [](auto& st) { st.Remove("mail/receive"); },
                    "! mail\\receive\\: missing"}),
    NameFromWhat());

// Where the run does well, the check raises no alarm: what it tells is a
// note, and values are shown whole.
struct StationNote {
  // Feeds the test's name, and so should tell a row apart from the others in its table.
  const char* what;
  std::function<void(const ScratchStation&)> make;
  // Text the report must hold. {PUB_DIR} may stand in it for a path that is known only once the
  // scratch station exists.
  std::string note;
};

class CheckStationNotes : public ::testing::TestWithParam<StationNote> {};

// The counterpart of AreFoundAndExplained: the same steps, but the exit status must stay 0, so a
// note that grows into an alarm fails here even with its words unchanged.
TEST_P(CheckStationNotes, AreToldWithoutAlarm) {
  ScratchStation st;
  MakeHealthy(st);
  GetParam().make(st);
  ScratchStation elsewhere;  // the check is started outside the station
  CheckRun run = RunCheck(st, {st.home()}, elsewhere.home());
  EXPECT_EQ(run.status, 0) << run.output;
  // {PUB_DIR} stands for the folder packet.ini names, which lies in the station.
  std::string note = GetParam().note;
  // 9 is the length of "{PUB_DIR}". The value is read from packet.ini after `make` has run,
  // because only then does the file name the long folder.
  if (const std::size_t at = note.find("{PUB_DIR}"); at != std::string::npos) note.replace(at, 9, PubDir(st));
  // A long word goes on over the next line: rejoined, it is whole.
  EXPECT_TRUE(Unwrapped(run.output).find(note) != std::string::npos ||
              Rejoined(run.output).find(note) != std::string::npos)
      << note << "\n" << run.output;
}

// Some rows sit just inside a limit that a row among the slips oversteps. A PUB_DIR of 70
// characters makes a line of 78 with its key and is read whole; one of 85 is cut. A relative
// PUB_DIR that leads to a folder is a note, one that leads nowhere a fault.
INSTANTIATE_TEST_SUITE_P(
    Notes, CheckStationNotes,
    ::testing::Values(
        StationNote{"relative PUB_DIR that exists from HOME", [](auto& st) { st.WriteText("packet.ini", "PUB_DIR=pub\n"); },
                    "  packet.ini:1: PUB_DIR=pub is relative: a run reads it from the folder Corvina starts it in; "
                    "started in the home folder, that is pub\\, which is a folder"},
        StationNote{"a PUB_DIR of 70 characters is shown whole",
                    [](auto& st) { LongPubDir(st, 70); }, "packet.ini:1: PUB_DIR={PUB_DIR} is the public folder tree"},
        StationNote{"a template name past 14 characters",
                    [](auto& st) {
                      // The name has 25 characters, so its line is far below 79 and the run reads
                      // it whole. Only the shown name is shortened: the first 14 characters are
                      // "club-news-of-t". The file has to exist, or the missing template would be
                      // marked as a fault.
                      st.WriteText("template/club-news-of-the-week.htm", "$TEXT");
                      st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=club-news-of-the-week.htm\n");
                    },
                    "VELLUMIX.INI:2: pages and reports name this template by its first 14 characters: "
                    "club-news-of-t"},
        StationNote{"a record a cut-off run left",
                    // As a run writes it: bytes, line feeds alone.
                    [](auto& st) { st.WriteBytes("mail/~vx1a-1.rec", "Vellumix intent record\npage ~vx1a-0.tmp\nend\n"); },
                    "mail\\~vx1a-1.rec: a record of work a cut-off run had committed to: the next run finishes it"},
        StationNote{"a record cut off before its end, read as the run reads it",
                    [](auto& st) { st.WriteBytes("mail/~vx1a-1.rec", "Vellumix intent record\npage ~vx1a-0.tmp\n"); },
                    "mail\\~vx1a-1.rec: a record a cut-off run left unfinished, naming no work: the next run "
                    "removes it"},
        StationNote{"no blank template, but SETUP names one",
                    [](auto& st) {
                      // Without a blank template the station would be at fault, as a row among the
                      // slips shows. Naming an existing template in [SETUP] is what turns the same
                      // finding into a note.
                      st.Remove("template/blank00.htm");
                      st.WriteText("template/news.htm", "$TEXT");
                      st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=news.htm\n");
                    },
                    "none of the 60 blank templates blank00.htm to blank59.htm exists, and none is needed"}),
    NameFromWhat());

// A log entry whose picture is no longer there is reported with its line, but the exit status
// stays 0.
TEST(CheckStation, GoneLibraryFileIsANoteNotAFault) {
  ScratchStation st;
  MakeHealthy(st);
  // A log line is read by words, and the fifth is the count: 4 for logo.gif, 3 for gone.gif. Both
  // lines are well formed, so the only thing to report is that the second names a file the library
  // lacks.
  st.WriteText("htmlib.log", "logo.gif      16 Dec 26  4\ngone.gif       1 Jan 26  3\n");
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 0) << run.output;
  // The two blanks at the start of the expected text belong to the test: a fault would begin with
  // "! " instead.
  EXPECT_NE(Unwrapped(run.output).find("  htmlib.log:2: htmlib\\gone.gif is gone from the library"), std::string::npos)
      << run.output;
}

// The program the station runs lies in SERVERS\SEND, the check elsewhere
// (the unpacked package): the library the runs load is the one beside the
// station's program, and that is the one reviewed.
TEST(CheckStation, TheEncoderBesideTheStationsProgramIsReviewed) {
  ScratchStation st;
  MakeHealthy(st);
  // Only the file name is kept, since the copy in the station must bear the name the report will
  // print.
  const std::string program(platform::LastPathElement(ProgramUnderTest()));
  // The library's name follows the program's, not the system the test was built on, so a Windows
  // program started through Wine is matched with its DLL.
  const std::string library = program.ends_with(".exe") ? "QUAIL7PL.DLL" : "libquail7pl.so";
  // Only the program is copied at first. The station then has a program of its own with no library
  // beside it, which must be marked although the check has a working library in its own folder.
  fs::copy_file(ProgramUnderTest(), st.Path("SERVERS/SEND/" + program));
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(Unwrapped(run.output).find("! SERVERS\\SEND\\" + library + ": the encoder library is not beside the "
                                       "program this station runs (SERVERS\\SEND\\" + program + ")"),
            std::string::npos)
      << run.output;
  // The library comes from beside the tested program, so its version must be the one this build
  // was made with. Nothing else on the station changes between the two reviews, which ties the
  // change from status 1 to 0 to this file.
  fs::copy_file(fs::path(ProgramUnderTest()).parent_path() / library, st.Path("SERVERS/SEND/" + library));
  run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Unwrapped(run.output).find("  SERVERS\\SEND\\" + library + ": the encoder library beside it is version " +
                                       VELLUMIX_VERSION),
            std::string::npos)
      << run.output;
}

// The whole picture library gone is one fault at its folder, not a note
// for each entry of its log.
TEST(CheckStation, ALibraryFolderGoneIsOneFault) {
  ScratchStation st;
  MakeHealthy(st);
  // Takes the folder away but leaves htmlib.log, so the log still counts a file that has no place
  // to be.
  st.Remove("htmlib");
  const CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(Unwrapped(run.output).find("! htmlib\\: missing: the file htmlib.log counts is nowhere"),
            std::string::npos)
      << run.output;
  // With the folder gone, a note for each entry would only repeat the one fault, so the wording of
  // those notes must be absent.
  EXPECT_EQ(run.output.find("is gone from the library"), std::string::npos) << run.output;
}

TEST(CheckStation, EncoderMissingBesideTheProgramIsFound) {
  // As the program under test names it: a Linux test may run vellumix-check.exe under Wine.
  const std::string kEncoderFile = CheckProgramUnderTest().ends_with(".exe") ? "QUAIL7PL.DLL" : "libquail7pl.so";
  ScratchStation st;
  MakeHealthy(st);
  ScratchStation elsewhere;
  // A second scratch folder takes the copy of the check, so the station itself stays healthy and
  // the fault can come only from the check's own surroundings.
  std::string program = elsewhere.Path(std::string(platform::LastPathElement(CheckProgramUnderTest())));
  // The program is copied without its library, which is the whole of the slip.
  fs::copy_file(CheckProgramUnderTest(), program);
  // The fourth argument makes the helper start the copy and not the installed check.
  CheckRun run = RunCheck(st, {st.home()}, "", program);
  EXPECT_EQ(run.status, 1) << run.output;
  // Told once, in the words a run gives, with where it must lie.
  const std::string told = Unwrapped(run.output);
  // The reason after the colon is the platform's own wording and differs between systems. The test
  // therefore looks for the fixed pieces around it separately.
  EXPECT_NE(told.find("! " + kEncoderFile + ": the encoder library does not load: "), std::string::npos)
      << run.output;
  EXPECT_NE(told.find(": it must lie beside the program, as "), std::string::npos) << run.output;
  EXPECT_NE(told.find(kEncoderFile + ": no 7plus file is announced"), std::string::npos)
      << run.output;
  // That sentence belongs to a station with a program of its own in SERVERS\SEND. This station has
  // none, and printing it as well would tell one fault twice.
  EXPECT_EQ(told.find("is not beside the program"), std::string::npos) << run.output;
}

#ifndef _WIN32
// A record that cannot be read stops every run until it can: the one
// finding of the check that asks the operator to step in. A FIFO under a
// record's name is one no run can read, even as root.
TEST(CheckStation, ARecordThatCannotBeReadIsAnAlarm) {
  ScratchStation st;
  MakeHealthy(st);
  // ASSERT, because without the FIFO the station is merely healthy and the failure further on
  // would mislead.
  ASSERT_EQ(mkfifo(st.Path("mail/~vx1a-1.rec").c_str(), 0600), 0);
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(Unwrapped(run.output).find("! mail\\~vx1a-1.rec: a record of work a cut-off run had committed to, which "
                                       "cannot be read: a device or a pipe, not a file: until it can"),
            std::string::npos)
      << run.output;
}

// Where the check itself meets a refusal, it gives the reason: here a
// library log no run could read, with the words the platform gives.
TEST(CheckStation, AFileItCannotReadIsToldWithTheReason) {
  // Has to come before the station is built on, as the rest of the test means nothing where the
  // FIFO cannot be seen.
  if (!TestRunner().empty()) GTEST_SKIP() << "Wine shows a FIFO as no file at all";
  ScratchStation st;
  MakeHealthy(st);
  // mkfifo fails on a name that exists, so the healthy station's log is removed first.
  st.Remove("htmlib.log");
  ASSERT_EQ(mkfifo(st.Path("htmlib.log").c_str(), 0600), 0);
  // Neither the status nor the mark is checked here, only that the reason is given along with its
  // consequence for the counting.
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_NE(Unwrapped(run.output).find("htmlib.log: cannot be read: a device or a pipe, not a file: uses are not counted"),
            std::string::npos)
      << run.output;
}
#endif

// Fills the station with what would tempt a program to tidy up: half-written files, a finished
// record and a log entry without its file. All of it counts as notes, so the review must end with
// 0 and leave each file in place.
TEST(CheckStation, ReviewLeavesTheStationAsItWas) {
  ScratchStation st;
  MakeHealthy(st);
  // What a killed run left: a run removes these, the review must not.
  st.WriteText("htmlib/~vx1234.tmp", "half a picture");
  st.WriteText("mail/~vx99.tmp", "half a page");
  // The record ends in "end", so the next run would act on the page it names. A review that went
  // through the same steps would change the station.
  st.WriteText("mail/~vx99-1.rec", "Vellumix intent record\npage ~vx99.tmp\nend\n");
  st.WriteText("htmlib.log", "logo.gif      16 Dec 26  4\ngone.gif       1 Jan 26  3\n");
  // Taken after the last file is written and before the check starts; earlier, the set-up itself
  // would show as a difference.
  Snapshot before = TakeSnapshot(st);
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(TakeSnapshot(st), before);
}

TEST(CheckUsage, HelpIsTheUsage) {
  ScratchStation st;
  // All three spellings must give the same text with status 0 on a station that was not even made
  // healthy, so help cannot depend on what the home folder holds.
  for (const char* help : {"/?", "-h", "--help"}) {
    CheckRun run = RunCheck(st, {help});
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_TRUE(run.output.starts_with("usage: vellumix-check [HOME]")) << help << run.output;
    EXPECT_NE(run.output.find("Quote a path with blanks"), std::string::npos) << run.output;
  }
}

TEST(CheckUsage, AHomeThatIsNoFolderIsSaid) {
  ScratchStation st;
  st.WriteText("file", "x");
  // The pair types are written out because nested braces alone give the loop no type to deduce.
  // One path leads to nothing and the other to a plain file, and each has its own wording.
  for (const auto& [home, said] : {std::pair<std::string, std::string>{st.Path("nothing"), "does not exist"},
                                   std::pair<std::string, std::string>{st.Path("file"), "is no folder"}}) {
    CheckRun run = RunCheck(st, {home});
    // 2 sets a home that cannot be reviewed apart from a station with faults, which ends with 1.
    EXPECT_EQ(run.status, 2) << run.output;
    // The path must come back just as it was given, so the operator can compare it with what was
    // typed. Unlike a usage error, this is told in the report's own form, with advice.
    EXPECT_NE(Unwrapped(run.output).find("! " + home + ": " + said + ": HOME must be Corvina's home folder. What to do: "
                                         "give the folder that holds PERSONAL.TXT"),
              std::string::npos)
        << run.output;
  }
}

// Written to a file (or a pipe), the report is the station's own
// Windows-1252 bytes, as its files hold them; only a console is written
// through the wide-character call.
TEST(CheckOutput, ToAFileIsTheStationsOwnBytes) {
  ScratchStation st;
  MakeHealthy(st);
  // In Windows-1252, \xFC is the u with two dots and \x80 the euro sign. Neither escape needs a
  // split literal, since the characters after them are no hex digits.
  st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$QTH=M\xFCnchen \x80\n");
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 0) << run.output;
  // The same single bytes must come out. Turned into UTF-8 they would be two and three bytes long,
  // and the search would fail.
  EXPECT_NE(run.output.find("sets $QTH to \"M\xFCnchen \x80\""), std::string::npos) << run.output;
}

TEST(CheckUsage, VersionIsPrintedAndHeadsEveryReport) {
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  // No home is given: the version is printed without a station to look at.
  CheckRun version = RunCheck(st, {"--version"});
  EXPECT_EQ(version.status, 0);
  // Compared as a whole, so nothing else may be printed. VELLUMIX_VERSION is a string literal that
  // the compiler joins to its neighbours, which is why no plus sign stands between them.
  EXPECT_EQ(version.output, "vellumix-check " VELLUMIX_VERSION "\n");
  CheckRun review = RunCheck(st, {st.home()});
  // The two kinds of report open with different words, and the version has to stand in both. Only
  // the opening is checked, not the status.
  EXPECT_TRUE(review.output.starts_with("Vellumix " VELLUMIX_VERSION " check of the station ")) << review.output;
  CheckRun message = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  EXPECT_TRUE(message.output.starts_with("What Vellumix " VELLUMIX_VERSION " would do with ")) << message.output;
}

// The host never passes --version; typed by the operator it prints the
// version. Taken for a message path it would make the current folder a
// station, its lock taken and its leftovers swept.
TEST(ProgramVersion, IsPrintedAndChangesNothing) {
  // Each entry is a full argument list. The second, where it is added, has an empty argument after
  // the option, and must still be taken as a request for the version.
  std::vector<std::vector<std::string>> typed = {{"--version"}};
  // A prompt keeps the blank before "> v.txt": the line ends "--version ".
  // Wine would quote an empty argument, so the POSIX build shows it.
  if (!ProgramUnderTest().ends_with(".exe")) typed.push_back({"--version", ""});
  // Every list gets a new station, so a file swept in the first pass cannot hide or cause a change
  // in the second.
  for (const std::vector<std::string>& arguments : typed) {
    SCOPED_TRACE(std::to_string(arguments.size()) + " arguments");
    ScratchStation st;
    MakeHealthy(st);
    // One leftover lies in mail and one directly in the home folder, which is also the working
    // folder. Whichever of the two the program took for its place of work, a sweep would show in
    // the snapshot.
    st.WriteText("mail/~vx12345678.tmp", "a run's leftover");
    st.WriteText("~vx12345678.tmp", "a run's leftover");
    Snapshot before = TakeSnapshot(st);
    // The output is captured in another scratch folder, because a file written inside the station
    // would itself make the snapshots differ.
    ScratchStation outside;
    ScratchStation::ProgramRun run;
    run.arguments = arguments;
    // Started in the home folder on purpose: if the option were mistaken for a message path, this
    // is the station that would be touched.
    run.working_folder = st.home();
    run.output_file = outside.Path("output.txt");
    EXPECT_EQ(st.Start(run), 0);
    std::string output = outside.ReadBytes("output.txt");
    if (output.ends_with("\r\n")) output.erase(output.size() - 2, 1);  // as Windows ends a line
    EXPECT_EQ(output, "Vellumix " VELLUMIX_VERSION "\n");
    // Equality covers removed leftovers as well as anything newly made.
    EXPECT_EQ(TakeSnapshot(st), before);
  }
}

// The home folder's last part is "mail", the name of a folder every station has inside it. A check
// that judged by the name and moved up a level would review the wrong folder and not find the one
// blank template.
TEST(CheckUsage, AHomeNamedLikeAnInnerFolderIsReviewed) {
  ScratchStation st("radio/mail");
  MakeHealthy(st);
  CheckRun run = RunCheck(st, {st.home()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("1 of the 60 blank templates"), std::string::npos) << run.output;
}

// Tries no arguments at all, an option that is not known, and --page with no value after it. Each
// must be refused with 2, the status a home that cannot be used gives too.
TEST(CheckUsage, WrongArgumentsAreAUsageError) {
  ScratchStation st;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {st.home(), "m", "--pages", "out"}, {st.home(), "m", "--page"}}) {
    CheckRun run = RunCheck(st, arguments);
    // The lists have 0, 4 and 3 entries, so the printed size tells which of them failed.
    EXPECT_EQ(run.status, 2) << arguments.size();
    // The captured output stays empty. This separates a usage error from help, which prints the
    // usage there with status 0, and from an unusable home, which is explained in a finding.
    EXPECT_EQ(run.output, "");
  }
}

}  // namespace
}  // namespace vellumix::testing
