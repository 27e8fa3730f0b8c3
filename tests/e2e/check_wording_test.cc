// The words vellumix-check says, kind by kind: for each kind of finding one
// small station and the exact line the operator reads (its wrapped lines
// joined), so that a change of wording is a visible, reviewed change here.
// Every finding marked ! ends with what to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

// One case of CheckWording. The cases fill it by position, in the order what, make, message, line,
// so moving or inserting a field shifts the arguments of the whole table; what and message would
// swap places without a word from the compiler, as both take a string literal.
struct Wording {
  const char* what;
  // May be empty: cases that need no change to the healthy station pass nullptr, and the test asks
  // before it calls. The lambdas take auto&, which becomes const ScratchStation& here, so they can
  // use only const members of the station.
  std::function<void(const ScratchStation&)> make;  // on a healthy station, the message written
  std::string message;  // a message to check at mail/x.msg; empty: the station review
  // Starts with "! " for a finding that needs attention or with two blanks for a note. The test
  // reads the exit status it expects from this mark, so the mark decides more than the wording.
  std::string line;     // the exact line, as Unwrapped shows it
};

// Holds no state of its own: the station is a local of the test body, so a case cannot see what
// another one changed.
class CheckWording : public ::testing::TestWithParam<Wording> {};

// Builds a healthy station, adds the message if the case has one, lets make bring in the one
// fault, and runs the check once. Three things are then held against the output: the exact line is
// among the findings, each "! " line carries its advice, and the exit status fits the kind of line
// wanted.
TEST_P(CheckWording, IsTheLineTheOperatorReads) {
  ScratchStation st;
  MakeHealthy(st);
  // The home folder comes first and the message path second. With the home folder alone the
  // program reviews the station, so an empty message must add no second argument.
  std::vector<std::string> arguments{st.home()};
  if (!GetParam().message.empty()) {
    // Written before make runs, so that make finds the message in place and can change or remove
    // what lies around it.
    st.WriteText("mail/x.msg", GetParam().message);
    arguments.push_back(st.Path("mail/x.msg"));
  }
  // An empty std::function throws std::bad_function_call when called, hence the question first.
  if (GetParam().make) GetParam().make(st);
  CheckRun run = RunCheck(st, arguments);
  const std::vector<std::string> lines = FindingLines(run.output);
  // The line may stand anywhere among the findings, but it must match as a whole: one different
  // blank or full stop fails the case. Both texts are printed in full, as a near miss is easiest
  // to spot side by side.
  EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().line), lines.end())
      << "wanted:\n" << GetParam().line << "\ngot:\n" << Unwrapped(run.output);
  for (const std::string& line : lines) {
    // Goes through all the findings, not just the wanted one. Notes start with two blanks and are
    // passed over, since they need no advice. The full stop in the searched text makes the finding
    // end its sentence before the advice begins.
    if (line.starts_with("! ")) {
      EXPECT_NE(line.find(". What to do: "), std::string::npos) << line;
    }
  }
  // Each station is healthy but for its one finding: a note leaves nothing
  // that needs attention.
  EXPECT_EQ(run.status, GetParam().line.starts_with("! ") ? 1 : 0) << run.output;
}

// Puts CLUBLOGS.ZIP in the public tree with a FILENAME.LST beside it that holds exactly the given
// list. The caller thereby chooses the outcome: "OTHER.ZIP Other" leaves the file present but
// unlisted, "CLUBLOGS.ZIP Club logs" lets the announcement go on to the work folders.
void PublishClubLogs(const ScratchStation& st, std::string_view list) {
  // The name has to be the one in the header of kSevenPlusBody, as that is the file looked for
  // when the message is checked.
  st.WriteText("pub/club/CLUBLOGS.ZIP", "zip");
  st.WriteText("pub/club/FILENAME.LST", list);
}

// Text as Notepad saves it as "Unicode": UTF-16, little-endian, with its mark.
std::string Utf16(std::u16string_view text) {
  // The mark FF FE goes first and tells a reader that the low byte of each pair leads.
  std::string bytes = "\xFF\xFE";
  // Takes one 16-bit unit at a time. U+0142 becomes the bytes 42 01, and a plain $ becomes 24 00.
  // A character outside the 16-bit range would arrive as two units and be written as two pairs,
  // which is what UTF-16 asks for.
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    // Zero for plain ASCII, so the result is full of zero bytes. They survive because std::string
    // keeps its own length; passing the result on through c_str() alone would cut it at the first
    // one.
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// PERSONAL.TXT saved as UTF-16, its second line holding a letter ANSI lacks.
const std::string kUtf16Profile = Utf16(u"$MYCALL=N0CALL\r\n$QTH=\u0142\u00F3d\u017A\r\n");

// A first part of two, with the file's name in its header line. The cases that use it rely on that
// name, CLUBLOGS.ZIP, to reach the lookup in the libraries and the public tree. As a string_view
// it does not turn into a std::string by itself, so they convert it explicitly.
constexpr std::string_view kSevenPlusBody =
    " go_7+. 001 of 002 CLUBLOGS.ZIP 0006144 0064 096 (7PLUS v2.2) \n(code)\n stop_7+. (CLUBLOGS.P01/02)\n";

INSTANTIATE_TEST_SUITE_P(
    Station, CheckWording,
    ::testing::Values(
        Wording{"key in small letters", [](auto& st) { Settings(st, "[SETUP]\nnewline=YES\n"); }, "",
                "! SERVERS\\SEND\\VELLUMIX.INI:2: newline=YES is passed over: a line that starts with a small "
                "letter is taken as a comment. What to do: write the key in capitals: NEWLINE=YES."},
        Wording{"misspelt key", [](auto& st) { Settings(st, "[SETUP]\nTEMPLTE=news.htm\n"); }, "",
                "! SERVERS\\SEND\\VELLUMIX.INI:2: \"TEMPLTE\" is no key Vellumix knows: the line is passed over. "
                "What to do: did you mean TEMPLATE? Write TEMPLATE=news.htm on this line."},
        Wording{"unknown key, nothing near", [](auto& st) { Settings(st, "[SETUP]\nCOLOUR=RED\n"); }, "",
                "! SERVERS\\SEND\\VELLUMIX.INI:2: \"COLOUR\" is no key Vellumix knows: the line is passed over. "
                "What to do: correct the key; the keys are TEMPLATE, LOG, CONVERT, TRIGGER, SYSTEM, COPY, ASCII, "
                "NEWLINE, PARAGRAPH."},
        Wording{"key above every section", [](auto& st) { Settings(st, "SYSTEM=YES\n[SETUP]\n"); }, "",
                "! SERVERS\\SEND\\VELLUMIX.INI:1: SYSTEM=YES is passed over: it stands before any section. What "
                "to do: move the line below [SETUP], or below the section of the addressee it is meant for."},
        Wording{"yes by accident", [](auto& st) { Settings(st, "[SETUP]\nSYSTEM=YESTERDAY\n"); }, "",
                "! SERVERS\\SEND\\VELLUMIX.INI:2: SYSTEM=YESTERDAY is read as yes: a value counts as yes when it "
                "holds YES in capitals anywhere. What to do: write SYSTEM=YES or SYSTEM=NO."},
        Wording{"journal turned off outside SETUP", [](auto& st) { Settings(st, "[SETUP]\n[DL1ABC]\nLOG=NO\n"); },
                "",
                "! SERVERS\\SEND\\VELLUMIX.INI:3: LOG=NO is passed over: the run journal is turned off in [SETUP] "
                "only. What to do: move the line into [SETUP]."},
        Wording{"SETUP below an addressee", [](auto& st) { Settings(st, "[ALL]\nCOPY=YES\n[SETUP]\n"); }, "",
                "! SERVERS\\SEND\\VELLUMIX.INI:3: [SETUP] comes after [ALL] (line 1): for a message with ^.htm in "
                "its subject, to anyone but ALL, Vellumix stops reading at line 1, so neither [SETUP] nor the "
                "addressee's own section below it counts. What to do: move [SETUP] and its lines to the top of "
                "the file, above every other section."},
        Wording{"setup in small letters", [](auto& st) { Settings(st, "[Setup]\nSYSTEM=YES\n"); }, "",
                "! SERVERS\\SEND\\VELLUMIX.INI:1: [Setup] is not [SETUP]: only the name in capitals holds for "
                "every message. What to do: write it as [SETUP]."},
        Wording{"section name past ten characters", [](auto& st) { Settings(st, "[SETUP]\n[VERYLONGCALL]\n"); },
                "",
                "! SERVERS\\SEND\\VELLUMIX.INI:2: [VERYLONGCALL] is read as [VERYLONGCA]: only the first ten "
                "characters of a section's name count. What to do: make sure no other section starts with the "
                "same ten characters."},
        Wording{"named template missing", [](auto& st) { Settings(st, "[SETUP]\nTEMPLATE=gone.htm\n"); }, "",
                "! SERVERS\\SEND\\VELLUMIX.INI:2: TEMPLATE=gone.htm: template\\gone.htm does not exist, so the "
                "messages this section converts go out unconverted. What to do: put the template "
                "template\\gone.htm in place, or correct the name on this line."},
        Wording{"no blank template", [](auto& st) { st.Remove("template/blank00.htm"); }, "",
                "! template\\: none of the 60 blank templates blank00.htm to blank59.htm exists: a message without "
                "a TEMPLATE key is never converted. What to do: put a template named blank00.htm in template\\, "
                "or name one for every message with a line TEMPLATE=name.htm under [SETUP] in "
                "SERVERS\\SEND\\VELLUMIX.INI."},
        Wording{"a name that is no variable", [](auto& st) { st.WriteText("template/HEAD.VLX", "<H1>$CALLSIGN</H1>\n"); },
                "",
                "! template\\HEAD.VLX:1: $CALLSIGN is no variable, and there is no fragment "
                "template\\CALLSIGN.VLX: the page shows nothing in its place. What to do: did you mean $MYCALL? "
                "Write $MYCALL on this line, or make the fragment template\\CALLSIGN.VLX."},
        Wording{"a $ with no name", [](auto& st) { st.WriteText("template/HEAD.VLX", "<H1>$subject</H1>\n"); }, "",
                "! template\\HEAD.VLX:1: a $ with no name after it is left out of the page (a name is written in "
                "capitals and digits, as $MYCALL). What to do: write the name right after the $, or take the $ "
                "out."},
        Wording{"a fragment that brings itself in",
                [](auto& st) {
                  // $FOOTER stands on the second line of its own fragment, which is where the
                  // finding has to point.
                  st.WriteText("template/FOOTER.VLX", "<HR>\n73 $FOOTER\n");
                  // The page names $FOOTER, so the loop is entered from a template and not merely
                  // present in the folder.
                  st.WriteText("template/blank00.htm", "<HTML>$HEAD\n$TEXT $FOOTER</HTML>\n");
                },
                "",
                "! template\\FOOTER.VLX:2: $FOOTER brings this fragment into itself: the page repeats it up to 14 "
                "times. What to do: take $FOOTER out of this line."},
        Wording{"two fragments that bring each other in",
                [](auto& st) {
                  // A opens B and B opens A again. The finding belongs to the line that closes the
                  // circle, in B.VLX, not to the one that starts it.
                  st.WriteText("template/A.VLX", "$B\n");
                  st.WriteText("template/B.VLX", "\n$A\n");
                  // Entering through $A fixes where the chain in the message begins: $A -> $B ->
                  // $A. Entering through $B would turn it round and move the finding to A.VLX.
                  st.WriteText("template/blank00.htm", "<HTML>$HEAD\n$TEXT $A</HTML>\n");
                },
                "",
                "! template\\B.VLX:2: $A brings in again a fragment that is already open here ($A -> $B -> $A): "
                "the page repeats them up to 14 times. What to do: take $A out of this line."},
        Wording{"fragments too deep",
                [](auto& st) {
                  // Writes F1 to F14, each holding nothing but the name of the next: F1 holds $F2,
                  // and F14 holds $F15.
                  for (int i = 1; i < 15; ++i)
                    st.WriteText("template/F" + std::to_string(i) + ".VLX", "$F" + std::to_string(i + 1));
                  // Ends the chain in plain text, so it is deep but no circle. F15 is the
                  // fifteenth fragment, one past the 14 allowed; a chain ending at F14 would not
                  // be more than 14 deep and would bring no finding of this kind.
                  st.WriteText("template/F15.VLX", "end");
                  st.WriteText("template/blank00.htm", "<HTML>\n$F1</HTML>\n");
                },
                "",
                "! template\\blank00.htm:2: $F1 brings in fragments more than 14 deep, one inside the other ($F1 "
                "-> $F2 -> $F3 -> $F4 -> $F5 -> ...): the page is left without those past 14. What to do: put the "
                "text of the innermost fragments into the ones that bring them in, so that no more than 14 lie "
                "inside each other."},
        Wording{"profile key in small letters",
                [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$qth=Springfield\n"); }, "",
                "! PERSONAL.TXT:2: \"$qth=Springfield\" sets nothing: keys are matched in capitals ($QTH). What to "
                "do: write the key in capitals: $QTH=Springfield."},
        Wording{"profile key without its $",
                [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\nQRA=JO40KH\n"); }, "",
                "! PERSONAL.TXT:2: \"QRA=JO40KH\" sets nothing: the key needs its $ ($QRA). What to do: write "
                "$QRA=JO40KH."},
        Wording{"profile key after a blank",
                [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n  $QTH=Springfield\n"); }, "",
                "! PERSONAL.TXT:2: \"  $QTH=Springfield\" sets nothing: a key must start the line, with no blank "
                "before it. What to do: take out the blanks before the key: $QTH=Springfield."},
        Wording{"blank call sign", [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=\n$QTH=Springfield\n"); },
                "",
                "! PERSONAL.TXT:1: no $MYCALL: the line is blank after $MYCALL=, so pages and reports carry no call "
                "sign. What to do: write your call sign after $MYCALL= on this line."},
        Wording{"no call sign", [](auto& st) { st.WriteText("PERSONAL.TXT", "$QTH=Springfield\n"); }, "",
                "! PERSONAL.TXT: no $MYCALL: pages and reports carry no call sign. What to do: add a line $MYCALL= "
                "followed by your call sign."},
        Wording{"value longer than its field",
                [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$QRA=JO40KH12345\n"); }, "",
                "! PERSONAL.TXT:2: sets $QRA to \"JO40KH123\": the value is cut to what the field holds. What to "
                "do: shorten the value to 9 characters or fewer."},
        // Corvina keeps keys of its own in PERSONAL.TXT: a hint, no alarm.
        Wording{"profile key of another program, near one of ours",
                [](auto& st) { st.WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$CALLSIGN=N0CALL\n"); }, "",
                "  PERSONAL.TXT:2: $CALLSIGN is not read by Vellumix (did you mean $MYCALL?)"},
        Wording{"library log line without a count", [](auto& st) { st.WriteText("htmlib.log", "logo.gif 16 Dec\n"); },
                "",
                "! htmlib.log:1: logo.gif 16 Dec is not a line of the log: its fifth word is no count; the next use "
                "of the file counts it from 1. What to do: write the line as name, day, month, year and count "
                "(logo.gif 16 Dec 26 4), or take it out."},
        Wording{"packet.ini missing", [](auto& st) { st.Remove("packet.ini"); }, "",
                "! packet.ini: missing or unreadable: no 7plus file is announced. What to do: put Corvina's "
                "packet.ini back in the home folder, with a line PUB_DIR= naming the public folder tree."},
        Wording{"TEMP missing", [](auto& st) { st.Remove("TEMP"); }, "",
                "! TEMP\\: missing: no 7plus file is announced. What to do: make the folder TEMP\\."},
        Wording{"UTF-8 letters in a template",
                [](auto& st) { st.WriteText("template/blank00.htm", "<HTML>$TEXT\n<P>Gr\xC3\xBC\xC3\x9F" "e</HTML>\n"); },
                "",
                "! template\\blank00.htm:2: holds letters saved as UTF-8 (accented letters and other signs beyond "
                "A to Z): each shows as two or three wrong characters on pages, and a file named with them is not "
                "found. What to do: save the file as ANSI (in Notepad: File, Save As, Encoding: ANSI)."},
        Wording{"UTF-8 letters in a comment",
                [](auto& st) { Settings(st, "; Gr\xC3\xBC\xC3\x9F" "e\n[SETUP]\nSYSTEM=YES\n"); }, "",
                "  SERVERS\\SEND\\VELLUMIX.INI:1: holds letters saved as UTF-8 (accented letters and other signs "
                "beyond A to Z): each shows as two or three wrong characters in a line that sets nothing, so "
                "nothing changes; save the file as ANSI (in Notepad: File, Save As, Encoding: ANSI)"}),
    NameFromWhat());

// Bytes enough that the page holds a 1200-baud channel past ten minutes.
std::string LongBody(int lines = 2000) {
  // Grows by 51 bytes a line, so the default gives 102000 bytes. The sizes wanted below count 52 a
  // line, a carriage return included: 2000 lines make 104000, and the 37 bytes before the body
  // bring the message to 104037. A count of zero gives an empty body.
  std::string body;
  // The parentheses matter: std::string{50, 'x'} would be a list of two characters, "2x", not
  // fifty of them.
  for (int line = 0; line < lines; ++line) body += std::string(50, 'x') + "\n";
  return body;
}

INSTANTIATE_TEST_SUITE_P(
    Message, CheckWording,
    ::testing::Values(
        Wording{"follow-up folder missing", [](auto& st) { st.Remove("mail/receive"); }, Personal("Hi ^.htm"),
                "! mail\\receive\\: missing, so a \"Vellumix Report\" naming the addressee and template (SYSTEM) "
                "cannot be written: the message goes out unconverted. What to do: make the folder mail\\receive\\."},
        Wording{"no template for the message", [](auto& st) { st.Remove("template/blank00.htm"); },
                Personal("Hi ^.htm"),
                "! template\\: no blank template exists: the message goes out unconverted. What to do: put a "
                "template named blank00.htm in template\\, or name one for every message with a line "
                "TEMPLATE=name.htm under [SETUP] in SERVERS\\SEND\\VELLUMIX.INI."},
        Wording{"7plus file found nowhere", nullptr, Personal("logs", std::string(kSevenPlusBody)),
                "! mail\\x.msg: nothing is announced: CLUBLOGS.ZIP is in none of HTMLIB, HTMLMID or the PUB_DIR "
                "tree. What to do: put the file in htmlib\\, htmlmid\\ or the public folder tree (PUB_DIR= in "
                "packet.ini), with a line for it in the FILENAME.LST beside it."},
        Wording{"7plus file not listed", [](auto& st) { PublishClubLogs(st, "OTHER.ZIP Other\n"); },
                Personal("logs", std::string(kSevenPlusBody)),
                "! pub\\club\\FILENAME.LST: nothing is announced: the FILENAME.LST beside pub\\club\\CLUBLOGS.ZIP "
                "has no line for CLUBLOGS.ZIP. What to do: add a line to pub\\club\\FILENAME.LST with the file's "
                "name, a blank and a few words about it."},
        Wording{"no work folder for the announcement",
                [](auto& st) {
                  // File and listing are both in order, so the check gets past the "found nowhere"
                  // and "not listed" findings and comes to TEMP.
                  PublishClubLogs(st, "CLUBLOGS.ZIP Club logs\n");
                  st.Remove("TEMP");
                },
                Personal("logs", std::string(kSevenPlusBody)),
                "! TEMP\\: missing: the announcement cannot be encoded, nothing is queued. What to do: make the "
                "folder TEMP\\."},
        Wording{"a short page on the air", nullptr, Personal("Hi ^.htm"),
                "  mail\\x.msg: the page is 149 bytes, the message 44: on the air about 1 s at 1200 baud, under 1 s "
                "at 9600 baud"},
        Wording{"a long page on the air", [](auto& st) { st.WriteText("template/blank00.htm", "$DATA"); },
                Personal("Hi ^.htm", LongBody()),
                "! mail\\x.msg: the page is 104111 bytes, the message 104037: on the air about 14 min 28 s at 1200 "
                "baud, 1 min 48 s at 9600 baud, which holds a shared channel a long time. What to do: send a "
                "shorter message, or split it into several."},
        // Past an hour, in hours and minutes.
        Wording{"a page of 5 MB on the air", [](auto& st) { st.WriteText("template/blank00.htm", "$DATA"); },
                Personal("Hi ^.htm", LongBody(100000)),
                "! mail\\x.msg: the page is 5200111 bytes, the message 5200037: on the air about 12 h 2 min at "
                "1200 baud, 1 h 30 min at 9600 baud, which holds a shared channel a long time. What to do: send a "
                "shorter message, or split it into several."},
        Wording{"a link to a file no library holds",
                [](auto& st) { st.WriteText("template/blank00.htm", "$DATA"); },
                Personal("Hi ^.htm", "<IMG SRC=\"../htmlib/gone.gif\">\n"),
                "! mail\\x.msg:6: links to htmlib\\gone.gif, which is not in the library, 7decode or "
                "htmstore: the link shows nothing, and its use is not counted in htmlib.log. What to do: copy the "
                "file to htmlib\\gone.gif, or correct the link on this line."},
        Wording{"PERSONAL.TXT missing", [](auto& st) { st.Remove("PERSONAL.TXT"); }, Personal("Hi ^.htm"),
                "! PERSONAL.TXT: missing or unreadable: the message goes out as it came. What to do: write "
                "PERSONAL.TXT in the home folder, with a line $MYCALL= and your call sign."},
        Wording{"PERSONAL.TXT saved as UTF-16", [](auto& st) { st.WriteBytes("PERSONAL.TXT", kUtf16Profile); },
                Personal("Hi ^.htm"),
                "! PERSONAL.TXT:2: saved as Unicode (UTF-16), it holds U+0142, which ANSI (Windows-1252) has no "
                "byte for, so the file is not used: the message goes out as it came. What to do: write that "
                "character another way and save the file as ANSI (in Notepad: File, Save As, Encoding: ANSI)."},
        Wording{"7plus file with mail\\send missing",
                [](auto& st) {
                  // As with TEMP, a listed file is needed here: without it the check would have
                  // another reason to announce nothing, and the missing folder would not be the
                  // one fault.
                  PublishClubLogs(st, "CLUBLOGS.ZIP Club logs\n");
                  // Only the subfolder goes; the message itself lies in mail and must still be
                  // there to be checked.
                  st.Remove("mail/send");
                },
                Personal("logs", std::string(kSevenPlusBody)),
                "! mail\\send\\: missing: the information message cannot be queued. What to do: make the "
                "folder mail\\send\\."}),
    NameFromWhat());

// A run that fails leaves only its line in the journal: read back by the
// station review, the line leads to the step the message check foretold
// for the run's end, cause by cause, whatever words the system put in it.
struct JournalStep {
  // Names the case in output too: PrintTo writes it in place of the whole struct.
  const char* what;
  // Must be set in each case: the test calls it without asking first, and an empty one would throw
  // std::bad_function_call.
  std::function<void(const ScratchStation&)> make;  // on a healthy station, the message written
  // Written at the place given by at, before make runs. Its subject and body choose the way
  // through the program: "Hi ^.htm" asks for a page, while "logs" with the 7plus body leads to the
  // announcement.
  std::string message;
  // Given without the full stop at its end, as the test adds one. A step that brought its own
  // would be looked for with two.
  std::string step;                // as Unwrapped shows it after "What to do: "
  // Stands before foretold, so a case that sets foretold has to spell this out even when it keeps
  // the default, as "named template missing" does.
  std::string at = "mail/x.msg";  // where the message lies
  // Whether the message check tells the end with this step; not where a
  // fault of the station is its cause, told at its own line.
  bool foretold = true;
};

// GoogleTest finds this by the namespace of its argument, so it has to stay in the one that holds
// JournalStep. Without it a failing case would print its parameter as raw bytes.
void PrintTo(const JournalStep& c, std::ostream* os) { *os << c.what; }

// Separate from CheckWording because the parameter type belongs to the fixture: each of the two
// tables needs a class of its own.
class CheckJournalStep : public ::testing::TestWithParam<JournalStep> {};

// Uses one station for three steps in a fixed order: the message check forecasts, the program
// itself runs on the message, and the station review reads the journal that run left. The same
// advice is looked for in the first and the last output, so wording changed in one place but not
// in the other shows up here.
TEST_P(CheckJournalStep, IsTheStepOfTheRunsEnd) {
  ScratchStation st;
  MakeHealthy(st);
  // Comes before make, as one case removes this very message and another removes the whole mail
  // folder while its message lies in post.
  st.WriteText(GetParam().at, GetParam().message);
  GetParam().make(st);
  // For the TEMP case this gives ". What to do: make the folder TEMP\.", the exact tail of a
  // finding.
  const std::string step = ". What to do: " + GetParam().step + ".";
  // Compares only the mark and the tail, because the message check and the journal review describe
  // the same cause in different words before the advice.
  auto gives_step = [&](const std::string& line) { return line.starts_with("! ") && line.ends_with(step); };
  // Has to come before the run: the forecast is about the station as make left it, with nothing
  // from this run in the journal yet.
  CheckRun forecast = RunCheck(st, {st.home(), st.Path(GetParam().at)});
  const std::vector<std::string> foretold = FindingLines(forecast.output);
  // Checked in both directions: with foretold false, no line may end in this step. The missing
  // named template is such a case, as its finding stands at the line of the settings file and says
  // "correct the name on this line", while the step from the journal names the file instead.
  EXPECT_EQ(std::any_of(foretold.begin(), foretold.end(), gives_step), GetParam().foretold)
      << "the message check:\n" << Unwrapped(forecast.output);

  // The program returns 0 even though its work failed; the failure is told only in the journal.
  // ASSERT ends the case here if that does not hold, since the review below would have no such
  // line to explain.
  ASSERT_EQ(st.Run(GetParam().at), 0);
  // The home folder alone this time, so the advice must come from the journal and not from another
  // look at the message.
  CheckRun run = RunCheck(st, {st.home()});
  // Wants the journal's first line, so this run has to be the first to write there and the
  // forecast must leave no entry. Only the file name appears, without its folder, which is why the
  // same text serves the message in post.
  const std::string told = "! SERVERS\\SEND\\VELLUMIX.LOG:1: x.msg at ";
  const std::vector<std::string> lines = FindingLines(run.output);
  // Head and tail must belong to the same finding. What lies between is left open, as it can hold
  // the system's own words for the error, which differ from one machine to another.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.starts_with(told) && line.ends_with(step); }))
      << "wanted:\n" << told << "..." << step << "\nthe journal: " << st.LastJournalLine() << "\ngot:\n"
      << Unwrapped(run.output);
  // The journal's finding is marked "! ", so each case ends with the status for something that
  // needs attention.
  EXPECT_EQ(run.status, 1) << run.output;
}

// The file is there and listed, so the run gets past both lookups and ends at the folder the case
// takes away.
void PublishClubLogsListed(const ScratchStation& st) { PublishClubLogs(st, "CLUBLOGS.ZIP Club logs\n"); }

const std::string kWriteItAnotherWay =
    "write that character another way and save the file as ANSI (in Notepad: File, Save As, Encoding: ANSI)";

// One case for each cause that can end a run. Those about PERSONAL.TXT, templates and the report
// folder use a message that asks for a page; those about packet.ini, TEMP and mail\send use the
// 7plus message. The packet.ini cases publish no file, since the step they want concerns
// packet.ini itself.
INSTANTIATE_TEST_SUITE_P(
    Causes, CheckJournalStep,
    ::testing::Values(
        JournalStep{"no blank template", [](auto& st) { st.Remove("template/blank00.htm"); }, Personal("Hi ^.htm"),
                    "put a template named blank00.htm in template\\, or name one for every message with a line "
                    "TEMPLATE=name.htm under [SETUP] in SERVERS\\SEND\\VELLUMIX.INI"},
        JournalStep{"named template missing", [](auto& st) { Settings(st, "[SETUP]\nTEMPLATE=gone.htm\n"); },
                    Personal("Hi ^.htm"),
                    "put the template template\\gone.htm in place, or correct the name after TEMPLATE= in "
                    "SERVERS\\SEND\\VELLUMIX.INI",
                    "mail/x.msg", false},
        JournalStep{"template saved as UTF-16",
                    [](auto& st) { st.WriteBytes("template/blank00.htm", Utf16(u"<HTML>$TEXT \u0142</HTML>\r\n")); },
                    Personal("Hi ^.htm"), kWriteItAnotherWay},
        JournalStep{"settings saved as UTF-16",
                    [](auto& st) { st.WriteBytes("SERVERS/SEND/VELLUMIX.INI", Utf16(u"; \u0142\r\n[SETUP]\r\n")); },
                    Personal("Hi ^.htm"), kWriteItAnotherWay},
        JournalStep{"PERSONAL.TXT missing", [](auto& st) { st.Remove("PERSONAL.TXT"); }, Personal("Hi ^.htm"),
                    "write PERSONAL.TXT in the home folder, with a line $MYCALL= and your call sign"},
        JournalStep{"PERSONAL.TXT saved as UTF-16", [](auto& st) { st.WriteBytes("PERSONAL.TXT", kUtf16Profile); },
                    Personal("Hi ^.htm"), kWriteItAnotherWay},
        JournalStep{"report folder missing", [](auto& st) { st.Remove("mail/receive"); }, Personal("Hi ^.htm"),
                    "make the folder mail\\receive\\"},
        JournalStep{"the message gone before its run", [](auto& st) { st.Remove("mail/x.msg"); },
                    Personal("Hi ^.htm"),
                    "nothing, if the message was sent or deleted meanwhile; if this keeps happening, see that "
                    "Corvina starts Vellumix with the path of the message"},
        JournalStep{"no mail folder for the page", [](auto& st) { st.Remove("mail"); }, Personal("Hi ^.htm"),
                    "make the folder mail\\", "post/x.msg"},
        JournalStep{"packet.ini missing", [](auto& st) { st.Remove("packet.ini"); },
                    Personal("logs", std::string(kSevenPlusBody)),
                    "put Corvina's packet.ini back in the home folder, with a line PUB_DIR= naming the public "
                    "folder tree"},
        JournalStep{"packet.ini saved as UTF-16", [](auto& st) { st.WriteBytes("packet.ini", Utf16(u"\u0142\r\n")); },
                    Personal("logs", std::string(kSevenPlusBody)), kWriteItAnotherWay},
        JournalStep{"TEMP missing",
                    [](auto& st) {
                      // Without the listed file the run would end earlier, for a different cause
                      // and with a different step in the journal.
                      PublishClubLogsListed(st);
                      st.Remove("TEMP");
                    },
                    Personal("logs", std::string(kSevenPlusBody)), "make the folder TEMP\\"},
        JournalStep{"mail\\send missing",
                    [](auto& st) {
                      PublishClubLogsListed(st);
                      // Leaves mail and the message in it alone, so the run can read its message
                      // and fails only when it comes to queue the announcement.
                      st.Remove("mail/send");
                    },
                    Personal("logs", std::string(kSevenPlusBody)), "make the folder mail\\send\\"}),
    NameFromWhat());

}  // namespace
}  // namespace vellumix::testing
