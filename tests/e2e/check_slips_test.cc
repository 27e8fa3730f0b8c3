// Slips an operator makes, each on a station otherwise sound: what
// vellumix-check HOME MESSAGE says of it, and what the real program then
// does with the same message, side by side. The check is right when every
// fault it marks is one the run meets, and it marks none the run does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "station/outcome.h"
#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

// Each row pairs one change to a healthy scratch station with the message to send, the line the
// check should print, the faults it should mark and the outcome the run should record. The one
// test body builds the station, applies the change, writes the message, runs the check, and then
// starts the real program on the same station and message. The check has to go first, because the
// run acts on the message and the station the check is meant to foretell. The row's expectations
// are the only link between the two halves: the check is held to its printed lines and exit
// status, the run to its last journal line.
constexpr std::string_view kSevenPlusBody =
    " go_7+. 001 of 002 CLUBLOGS.ZIP 0006144 0064 096 (7PLUS v2.2) \n(code)\n stop_7+. (CLUBLOGS.P01/02)\n";

// A row is aggregate-initialised in this field order: what, make, message, said, marked, outcome.
// Many rows differ from a neighbour in one detail only, so that a fault and its harmless twin
// stand together; when one is changed, look at the other too.
struct Slip {
  const char* what;
  std::function<void(const ScratchStation&)> make;  // on a healthy station
  // The whole text of the message file, written to mail/x.msg after `make` has run. The expected
  // lines name mail\x.msg, so the path in the test body and the texts in the rows have to change
  // together.
  std::string message;
  // A line the message check prints, whole and unwrapped ({HOME} stands
  // for the home folder's own name); every line marked ! must be one of
  // `marked`.
  std::string said;
  // The expected faults in the order the check prints them. An empty list also means that the
  // check must exit with 0; one entry or more means 1.
  std::vector<std::string> marked;
  // How the real run, started in the home folder as Corvina starts it,
  // ends: the outcome its journal line names.
  const char* outcome;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Slip. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Slip& slip, std::ostream* os) { *os << slip.what; }

class CheckSlips : public ::testing::TestWithParam<Slip> {};

// Holds the check and the run to the same row. The outcome is not derived from the marks: a marked
// row may still end in "converted", when the fault spoils only part of the page or a setting.
TEST_P(CheckSlips, TheCheckSaysWhatTheRunThenDoes) {
  const Slip& slip = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  // The change comes after MakeHealthy, since it removes or overwrites files that the healthy
  // station already has.
  slip.make(st);
  st.WriteText("mail/x.msg", slip.message);

  // Started elsewhere, as an operator may: the check must not judge from
  // its own folder.
  ScratchStation elsewhere;
  // The third argument is the folder the check is started in. Both paths come from the station
  // object, so only a relative name inside the station's own files, such as PUB_DIR=pub, can show
  // which folder the check resolves it against.
  const CheckRun check = RunCheck(st, {st.home(), st.Path("mail/x.msg")}, elsewhere.home());
  const std::vector<std::string> lines = FindingLines(check.output);
  std::string said = slip.said;
  // Only a row whose announced file lies directly in the home folder needs {HOME}, because the
  // scratch folder's name is known only at run time. A row without the placeholder is used as it
  // stands.
  if (const std::size_t at = said.find("{HOME}"); at != std::string::npos) {
    // home() ends in a separator, which is cut first; otherwise the search for the last slash
    // would find that one and leave an empty name. With /tmp/st1/ the cut gives /tmp/st1 and the
    // name put in is st1.
    const std::string home = st.home().substr(0, st.home().size() - 1);
    // 6 is the length of "{HOME}"; a renamed placeholder needs a new count here.
    said.replace(at, 6, home.substr(home.find_last_of('/') + 1));
  }
  // Whole lines are compared, so the leading two blanks or "! " in `said` count: a note that turns
  // into a fault fails here even if its words stay the same.
  EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << said << "\n" << check.output;
  std::vector<std::string> marked;
  // Collects the faults alone, in printed order. Notes may come and go without failing the test,
  // save the one that `said` names.
  for (const std::string& line : lines)
    if (line.starts_with("! ")) marked.push_back(line);
  // The vectors are compared as wholes, so a missing fault, an extra one, a repeated one or a
  // changed order fails.
  EXPECT_EQ(marked, slip.marked) << check.output;
  EXPECT_EQ(check.status, slip.marked.empty() ? 0 : 1) << check.output;

  ScratchStation::ProgramRun run;
  run.arguments = {st.Path("mail/x.msg")};
  // The run starts in the home folder while the check was started elsewhere. The two must still
  // agree on where a relative PUB_DIR leads.
  run.working_folder = st.home();
  // Exit status 0 is asked for even in rows where the announcement fails or no template is found:
  // such an outcome is told in the journal, not by the status. ASSERT stops here otherwise, as the
  // journal would say nothing about this message.
  ASSERT_EQ(st.Start(run), 0);
  const std::string journal = st.LastJournalLine();
  // The two blanks before and the colon after fix the outcome as a whole field. Searching for
  // "converted" alone would also be content with a word such as "unconverted".
  EXPECT_NE(journal.find(std::string("  ") + slip.outcome + ": "), std::string::npos) << journal;
}

// The 7plus file in the public tree's own folder, with its list.
void PublishInPub(const ScratchStation& st, std::string_view list = "CLUBLOGS.ZIP Club logs\n") {
  // The name has to match the one in the header line of kSevenPlusBody, which is how the run knows
  // what to look for. The list beside it supplies the description "Club logs" that the expected
  // announcement quotes.
  st.WriteText("pub/CLUBLOGS.ZIP", "zip");
  st.WriteText("pub/FILENAME.LST", list);
}

// Puts the file and its list directly in the home folder and lets the caller write packet.ini.
// With no PUB_DIR line in that text, the file can be found only because the run looks in the
// folder it is started in.
void PublishInHome(const ScratchStation& st, std::string_view packet_ini) {
  st.WriteText("packet.ini", packet_ini);
  st.WriteText("CLUBLOGS.ZIP", "zip");
  st.WriteText("FILENAME.LST", "CLUBLOGS.ZIP Club logs\n");
}

// The rows hold messages of two kinds: a subject with ^.htm, which triggers conversion, and a body
// with kSevenPlusBody, which leads to an announcement. A settings or template slip needs the first
// to show its effect, a TEMP or PUB_DIR slip the second.
INSTANTIATE_TEST_SUITE_P(
    Slips, CheckSlips,
    ::testing::Values(
        Slip{"an addressee's section above SETUP, the message to that addressee",
             [](auto& st) { Settings(st, "[DL1ABC]\nCOPY=NO\n[SETUP]\nSYSTEM=YES\n"); }, Personal("Hi ^.htm"),
             "  mail\\x.msg: to be converted: CONVERT=YES and triggered", {}, "converted"},
        Slip{"an addressee's section above SETUP, the message to another",
             [](auto& st) { Settings(st, "[DL9XYZ]\nCOPY=NO\n[SETUP]\nSYSTEM=YES\n"); }, Personal("Hi ^.htm"),
             "  SERVERS\\SEND\\VELLUMIX.INI:1: reading stops at [DL9XYZ]: the message is triggered and [DL9XYZ] "
             "is neither [SETUP] nor the addressee's",
             {"! SERVERS\\SEND\\VELLUMIX.INI:3: [SETUP] comes after [DL9XYZ] (line 1): for a message with ^.htm in "
              "its subject, to anyone but DL9XYZ, Vellumix stops reading at line 1, so neither [SETUP] nor the "
              "addressee's own section below it counts. What to do: move [SETUP] and its lines to the top of the "
              "file, above every other section."},
             "converted"},
        Slip{"a comment longer than a line, its rest a comment",
             [](auto& st) {
               // The text up to the dashes has 58 characters and the dashes bring it to 78, so the
               // 79 the run reads at once end with the "e" of "et". The rest starts "t SYSTEM=NO":
               // a small letter, hence a comment, and SYSTEM=YES holds. Rewording the sentence
               // means counting the dashes again.
               Settings(st, "; Reports are on for now. When the club meeting is over, s" + std::string(20, '-') +
                                "et SYSTEM=NO by hand, please.\n[SETUP]\nSYSTEM=YES\n");
             },
             Personal("Hi ^.htm"), "  mail\\x.msg: to be converted: CONVERT=YES and triggered", {}, "converted"},
        Slip{"a comment longer than a line, its rest a key",
             [](auto& st) {
               // "; " and 77 signs make exactly 79 characters, so the next read begins at
               // COPY=YES. One sign fewer would leave "OPY=YES" as the rest, one more "=COPY=YES",
               // and neither is the key.
               Settings(st, "[SETUP]\nSYSTEM=YES\n; " + std::string(77, '=') + "COPY=YES\n");
             },
             Personal("Hi ^.htm"), "  mail\\x.msg: to be converted: CONVERT=YES and triggered",
             {"! SERVERS\\SEND\\VELLUMIX.INI:3: the line \"; ==================...\" is longer than the 79 "
              "characters the run reads at once: its rest \"COPY=YES\" is read as a line of its own, and sets "
              "COPY=YES. What to do: shorten the line to 79 characters or fewer, or put its rest on a line of its "
              "own where it is meant to count."},
             "converted"},
        Slip{"the text brought in twice",
             [](auto& st) { st.WriteText("template/blank00.htm", "<HTML>$TEXT\n<HR>$TEXT</HTML>\n"); },
             Personal("Hi ^.htm"),
             "  template\\blank00.htm:2: $TEXT again: the message text is brought in once, so here the page gets "
             "only the comment that marks where the text goes",
             {}, "converted"},
        Slip{"a picture gone that a fragment links",
             [](auto& st) { st.WriteText("template/HEAD.VLX", "<H1>$SUBJECT</H1>\n<IMG SRC=\"../htmlib/gone.gif\">\n"); },
             Personal("Hi ^.htm"), "  mail\\x.msg: to be converted: CONVERT=YES and triggered",
             {"! template\\HEAD.VLX:2: links to htmlib\\gone.gif, which is not in the library, 7decode or "
              "htmstore: the link shows nothing, and its use is not counted in htmlib.log. What to do: copy the "
              "file to htmlib\\gone.gif, or correct the link on this line."},
             "converted"},
        Slip{"a profile line with a blank before its key, printed by the page",
             [](auto& st) {
               // The blank before $QTH leaves the key unset. That is a fault for this message only
               // because the fragment written next prints $QTH; the following row has the same
               // profile without that fragment and expects no mark.
               st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n $QTH=Springfield\n");
               st.WriteText("template/HEAD.VLX", "<H1>$SUBJECT from $QTH</H1>\n");
             },
             Personal("Hi ^.htm"), "  mail\\x.msg: to be converted: CONVERT=YES and triggered",
             {"! PERSONAL.TXT:2: \" $QTH=Springfield\" sets nothing: a key must start the line, with no blank "
              "before it. What to do: take out the blanks before the key: $QTH=Springfield."},
             "converted"},
        Slip{"a profile line with a blank before its key, not printed",
             [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n $QTH=Springfield\n"); },
             Personal("Hi ^.htm"), "  mail\\x.msg: to be converted: CONVERT=YES and triggered", {}, "converted"},
        Slip{"a subject too long for its field",
             [](auto& st) { (void)st; }, Personal(std::string(90, 's')),
             "! mail\\x.msg:4: its SUBJECT line holds 90 characters, more than the 77 its field takes: the "
             "message goes out as it came. What to do: write that line shorter in Corvina and send the message "
             "again.",
             {"! mail\\x.msg:4: its SUBJECT line holds 90 characters, more than the 77 its field takes: the "
              "message goes out as it came. What to do: write that line shorter in Corvina and send the message "
              "again."},
             "header line too long"},
        Slip{"no work folder for an announcement",
             [](auto& st) {
               // packet.ini stays as MakeHealthy wrote it, and the announced file is put in place.
               // The missing work folder is then the only thing that can stop the announcement.
               st.Remove("TEMP");
               PublishInPub(st);
             },
             Personal("logs", std::string(kSevenPlusBody)),
             "! TEMP\\: missing: the announcement cannot be encoded, nothing is queued. What to do: make the folder "
             "TEMP\\.",
             {"! TEMP\\: missing: the announcement cannot be encoded, nothing is queued. What to do: make the "
              "folder TEMP\\."},
             "announcement failed"},
        Slip{"a relative PUB_DIR, the check started in another folder",
             [](auto& st) {
               // Relative on purpose: from the folder the check is started in there is no pub,
               // from the home folder there is. A check that resolved the name against its own
               // folder would miss the file and foretell no announcement.
               st.WriteText("packet.ini", "PUB_DIR=pub\n");
               PublishInPub(st);
             },
             Personal("logs", std::string(kSevenPlusBody)),
             "  mail\\x.msg: announces pub\\CLUBLOGS.ZIP (folder pub, \"Club logs\") to DL1ABC: \"Zap "
             "Information file.\" queued in mail\\send",
             {}, "announced"},
        Slip{"a file where the work folder must be",
             [](auto& st) {
               // The folder has to go before a file can take its name. The advice differs from
               // that for a missing TEMP, since making the folder is impossible until the file has
               // moved.
               st.Remove("TEMP");
               st.WriteText("TEMP", "not a folder");
               PublishInPub(st);
             },
             Personal("logs", std::string(kSevenPlusBody)),
             "  mail\\x.msg: carries part 001 of the 7plus file CLUBLOGS.ZIP: goes out unconverted, and the file "
             "is announced if it is found",
             {"! TEMP\\: a file, not a folder: the announcement cannot be encoded, nothing is queued. What to do: a "
              "file named TEMP stands where the folder must be: rename or move it, then make the folder TEMP\\."},
             "announcement failed"},
        Slip{"a folder where the settings file must be",
             [](auto& st) {
               // The file is removed first, as a folder cannot be made under a name in use. The
               // message is still converted, because ^.htm in its subject triggers a run on the
               // defaults.
               st.Remove("SERVERS/SEND/VELLUMIX.INI");
               st.MakeFolder("SERVERS/SEND/VELLUMIX.INI");
             },
             Personal("Hi ^.htm"), "  SERVERS\\SEND\\VELLUMIX.INI: no settings file: the defaults hold",
             {"! SERVERS\\SEND\\VELLUMIX.INI: cannot be opened: a folder, not a file: a run reads no settings, so "
              "only messages with ^.htm in the subject are converted, with the defaults. What to do: make "
              "SERVERS\\SEND\\VELLUMIX.INI a settings file that can be read."},
             "converted"},
        Slip{"a folder where the blank template must be",
             [](auto& st) {
               // The healthy station has blank00.htm as its one blank template, so a folder under
               // that name leaves the run nothing to build a page from.
               st.Remove("template/blank00.htm");
               st.MakeFolder("template/blank00.htm");
             },
             Personal("Hi ^.htm"), "  mail\\x.msg: to be converted: CONVERT=YES and triggered",
             {"! template\\blank00.htm: the blank template the clock gives cannot be opened: a folder, not a file: "
              "the message goes out unconverted. What to do: make template\\blank00.htm a template file that can "
              "be read, or take it out of template\\."},
             "no template"},
        Slip{"PUB_DIR in small letters, naming a tree outside the home folder",
             [](auto& st) { st.WriteText("packet.ini", "[PATHS]\npub_dir=/radio/pub\n"); },
             Personal("logs", std::string(kSevenPlusBody)),
             "  mail\\x.msg: nothing is announced: CLUBLOGS.ZIP is in none of HTMLIB, HTMLMID or the PUB_DIR tree",
             {"! packet.ini:2: \"pub_dir=/radio/pub\" is passed over: only PUB_DIR in capitals, at the start of the "
              "line, names the public folder tree, so 7plus files are looked for in HTMLIB, HTMLMID and the folder "
              "Corvina starts Vellumix in, the home folder. What to do: write the line as PUB_DIR=/radio/pub."},
             "nothing to announce"},
        Slip{"PUB_DIR in small letters, the tree in the home folder",
             [](auto& st) {
               // The line in small letters is passed over here as in the row before, but the tree
               // lies in the home folder, where the run then looks. Nothing is lost for this
               // message, so nothing is marked.
               st.WriteText("packet.ini", "[PATHS]\npub_dir=pub\n");
               PublishInPub(st);
             },
             Personal("logs", std::string(kSevenPlusBody)),
             "  mail\\x.msg: announces pub\\CLUBLOGS.ZIP (folder pub, \"Club logs\") to DL1ABC: \"Zap "
             "Information file.\" queued in mail\\send",
             {}, "announced"},
        Slip{"PUB_DIR with a blank at its end",
             [](auto& st) {
               // In capitals the line does count, with its blank: the run looks for a folder named
               // "pub " and finds none. It does not turn to the home folder as it does in the row
               // above, so the file in pub stays unannounced.
               st.WriteText("packet.ini", "[PATHS]\nPUB_DIR=pub \n");
               PublishInPub(st);
             },
             Personal("logs", std::string(kSevenPlusBody)),
             "  mail\\x.msg: nothing is announced: CLUBLOGS.ZIP is in none of HTMLIB, HTMLMID or the PUB_DIR tree",
             {"! packet.ini:2: PUB_DIR=\"pub \" ends in a blank, which the run takes for part of the folder's name: "
              "files there are not announced. What to do: take the blanks at the end of the line PUB_DIR= out."},
             "nothing to announce"},
        Slip{"a folder under the name of the announcement's work file",
             [](auto& st) {
               // The name must be the one the run gives its work file for this archive: CLUBLOGS
               // with its first letter moved to the end. Under another name the folder would be in
               // nobody's way and the row would test nothing.
               st.MakeFolder("TEMP/LUBLOGSC.INF");
               PublishInPub(st);
             },
             Personal("logs", std::string(kSevenPlusBody)),
             "  mail\\x.msg: carries part 001 of the 7plus file CLUBLOGS.ZIP: goes out unconverted, and the file "
             "is announced if it is found",
             {"! TEMP\\LUBLOGSC.INF: a folder stands under the name of a file the run writes: the info file cannot "
              "be encoded: nothing is announced. What to do: move the folder TEMP\\LUBLOGSC.INF out of TEMP\\: the "
              "run writes its work files there and removes them."},
             "announcement failed"},
        Slip{"a FILENAME.LST saved as UTF-8 with its mark",
             [](auto& st) {
               // The literal is split because a hex escape takes in every hex digit that follows:
               // written in one piece, the C of CLUBLOGS would become part of \xBF. The mark sits
               // directly before the first name in the list, and the description must still be
               // found.
               PublishInPub(st, "\xEF\xBB\xBF" "CLUBLOGS.ZIP Club logs\n");
             },
             Personal("logs", std::string(kSevenPlusBody)),
             "  mail\\x.msg: announces pub\\CLUBLOGS.ZIP (folder pub, \"Club logs\") to DL1ABC: \"Zap "
             "Information file.\" queued in mail\\send",
             {}, "announced"},
        Slip{"no PUB_DIR line, the file in the home folder",
             [](auto& st) { PublishInHome(st, "[PATHS]\n"); }, Personal("logs", std::string(kSevenPlusBody)),
             "  mail\\x.msg: announces CLUBLOGS.ZIP (folder {HOME}, \"Club logs\") to DL1ABC: \"Zap Information "
             "file.\" queued in mail\\send",
             {}, "announced"}),
    testing::NameFromWhat());

}  // namespace
}  // namespace vellumix::testing
