// The operator's next step after a run's end turns on its outcome and its
// cause alone: the words of the reason, which a system or a later wording
// may change, choose nothing.
#include <gtest/gtest.h>

#include <string>

#include "check/review.h"
#include "station/outcome.h"

namespace vellumix::check {
namespace {

// Expected wherever the cause is kUtf16Misfit, whether the file is the settings, PERSONAL.TXT, a
// template, HEAD.VLX or packet.ini. The rows share this one text, so a step worded differently for
// one of those files fails here.
constexpr std::string_view kWriteItAnotherWay =
    "write that character another way and save the file as ANSI (in Notepad: File, Save As, Encoding: ANSI)";
// Expected where reading or writing failed and the cause is kNone. That cause alone does not lead
// here: kBlockFound and kNothingToAnnounce also come with kNone, and their rows expect advice of
// their own.
constexpr std::string_view kMayBeOpen =
    "see that the file is not open in another program and that the disk has room, then check again";

// Every phrase that once chose a step, in one reason: no step may follow it.
constexpr std::string_view kMisleadingWords =
    "missing; no blank template; cannot be opened; encoder library; encoding; no such file; not found; cannot "
    "find; whole; Unicode; UTF-16; longer than; cannot be entered; has no line for; CONVERT=";

// One row of the table: the first three fields go into the RunEnd, and step is what must come
// back. The file matters beside outcome and cause: kPageNotWhole with kMissing gives "make the
// folder mail\" for mail\, but advice about the message for mail\x.msg. A folder is written with
// its closing backslash.
struct StepCase {
  Outcome outcome;
  EndCause cause;
  const char* file;
  std::string step;  // a step that starts with "copy " names the library as this platform does
};

// Each row is turned into a RunEnd and handed to NextStepAfter, with the same misleading reason
// throughout. The first row pairs kConverted with kFileMissing and still expects "nothing", so a
// cause must not bring up a step once the page went out. The station is a fixed path, and the test
// puts no files there. A new cause that needs advice of its own needs a row here, since nothing in
// the loop notices a pair that is absent from the table.
TEST(NextStepAfter, FollowsTheOutcomeAndTheCauseNotTheWords) {
  const Station station = StationAt("/radio/");
  const StepCase cases[] = {
      {Outcome::kConverted, EndCause::kFileMissing, "mail\\x.msg", "nothing"},
      {Outcome::kAnnounced, EndCause::kNone, "mail\\x.msg", "nothing"},
      // A message left as it came: nothing where that was meant, else what
      // makes it a page.
      {Outcome::kNotConverted, EndCause::kSubjectSlash, "mail\\x.msg",
       "nothing, if it was meant to go out as plain text; else take the / off the start of the subject"},
      {Outcome::kNotConverted, EndCause::kSubjectPlainText, "mail\\x.msg",
       "nothing, if it was meant to go out as plain text; else take ^.txt or ^.cw out of the subject"},
      {Outcome::kNotConverted, EndCause::kNotTriggered, "mail\\x.msg",
       "add ^.htm to the subject, or a [DL1ABC] section, below [SETUP], to SERVERS\\SEND\\VELLUMIX.INI"},
      {Outcome::kNotConverted, EndCause::kConvertMisread, "SERVERS\\SEND\\VELLUMIX.INI",
       "write CONVERT=YES in capitals in SERVERS\\SEND\\VELLUMIX.INI"},
      {Outcome::kNotConverted, EndCause::kConvertDeclined, "mail\\x.msg",
       "nothing, if CONVERT=NO is meant; else write CONVERT=YES in SERVERS\\SEND\\VELLUMIX.INI"},
      {Outcome::kBlockFound, EndCause::kNone, "mail\\x.msg",
       "nothing, if it was meant to go out as written: a message that carries a 7plus part, a go_text block or an "
       "HTML page is never converted"},
      {Outcome::kNothingToAnnounce, EndCause::kNoLineForFile, "pub\\FILENAME.LST",
       "add a line to pub\\FILENAME.LST with the file's name, a blank and a few words about it"},
      {Outcome::kNothingToAnnounce, EndCause::kNone, "mail\\x.msg",
       "put the file in htmlib\\, htmlmid\\ or the public folder tree (PUB_DIR= in packet.ini), with a line for it "
       "in the FILENAME.LST beside it"},
      {Outcome::kMessageUnreadable, EndCause::kMissing, "mail\\x.msg",
       "nothing, if the message was sent or deleted meanwhile; if this keeps happening, see that Corvina starts "
       "Vellumix with the path of the message"},
      {Outcome::kMessageUnreadable, EndCause::kNone, "mail\\x.msg", std::string(kMayBeOpen)},
      {Outcome::kSettingsUnreadable, EndCause::kUtf16Misfit, "SERVERS\\SEND\\VELLUMIX.INI", std::string(kWriteItAnotherWay)},
      {Outcome::kSettingsUnreadable, EndCause::kNone, "SERVERS\\SEND\\VELLUMIX.INI", std::string(kMayBeOpen)},
      {Outcome::kProfileUnreadable, EndCause::kFileMissing, "PERSONAL.TXT",
       "write PERSONAL.TXT in the home folder, with a line $MYCALL= and your call sign"},
      {Outcome::kProfileUnreadable, EndCause::kUtf16Misfit, "PERSONAL.TXT", std::string(kWriteItAnotherWay)},
      {Outcome::kProfileUnreadable, EndCause::kNone, "PERSONAL.TXT", std::string(kMayBeOpen)},
      {Outcome::kNoTemplate, EndCause::kNoBlankTemplate, "template\\",
       "put a template named blank00.htm in template\\, or name one for every message with a line "
       "TEMPLATE=name.htm under [SETUP] in SERVERS\\SEND\\VELLUMIX.INI"},
      {Outcome::kNoTemplate, EndCause::kTemplateCannotBeOpened, "template\\news.htm",
       "put the template template\\news.htm in place, or correct the name after TEMPLATE= in "
       "SERVERS\\SEND\\VELLUMIX.INI"},
      {Outcome::kNoTemplate, EndCause::kUtf16Misfit, "template\\news.htm", std::string(kWriteItAnotherWay)},
      {Outcome::kNoTemplate, EndCause::kNone, "template\\news.htm", std::string(kMayBeOpen)},
      // The page is made in mail\, whichever file the end names.
      {Outcome::kPageNotWhole, EndCause::kMissing, "mail\\", "make the folder mail\\"},
      {Outcome::kPageNotWhole, EndCause::kMissing, "mail\\x.msg",
       "nothing, if the message was sent or deleted meanwhile; if this keeps happening, see that Corvina starts "
       "Vellumix with the path of the message"},
      {Outcome::kPageNotWhole, EndCause::kUtf16Misfit, "template\\HEAD.VLX", std::string(kWriteItAnotherWay)},
      {Outcome::kPageNotWhole, EndCause::kNone, "mail\\x.msg", std::string(kMayBeOpen)},
      {Outcome::kFollowUpNotWritten, EndCause::kMissing, "mail\\receive\\", "make the folder mail\\receive\\"},
      {Outcome::kFollowUpNotWritten, EndCause::kMissing, "mail\\", "make the folder mail\\"},
      {Outcome::kFollowUpNotWritten, EndCause::kNone, "mail\\x.msg", std::string(kMayBeOpen)},
      {Outcome::kAnnouncementFailed, EndCause::kEncoderFailed, "TEMP\\", "copy "},
      {Outcome::kAnnouncementFailed, EndCause::kFileMissing, "packet.ini",
       "put Corvina's packet.ini back in the home folder, with a line PUB_DIR= naming the public folder tree"},
      {Outcome::kAnnouncementFailed, EndCause::kMissing, "mail\\send\\", "make the folder mail\\send\\"},
      {Outcome::kAnnouncementFailed, EndCause::kMissing, "TEMP\\", "make the folder TEMP\\"},
      {Outcome::kAnnouncementFailed, EndCause::kPathTooLong, "pub\\a\\b...",
       "give the folders of the public tree shorter names"},
      {Outcome::kAnnouncementFailed, EndCause::kUtf16Misfit, "packet.ini", std::string(kWriteItAnotherWay)},
      {Outcome::kAnnouncementFailed, EndCause::kNone, "pub\\FILENAME.LST", std::string(kMayBeOpen)},
  };
  // The checks are EXPECT, not ASSERT, so a row that fails does not keep the later ones from being
  // tried.
  for (const StepCase& c : cases) {
    // Several rows share an outcome, so the trace adds the cause, as its number in the enum. Where
    // both agree, as in the two kFollowUpNotWritten rows with kMissing, the expected text in the
    // failure tells them apart.
    SCOPED_TRACE(std::string(OutcomeName(c.outcome)) + ", cause " + std::to_string(static_cast<int>(c.cause)));
    // The 0 stands for no line number. The reason speaks of UTF-16 and missing files even where
    // the cause is kNone: the kSettingsUnreadable row with kNone must still yield kMayBeOpen,
    // which a search through the reason for "UTF-16" would get wrong.
    RunEnd end{c.outcome, c.file, 0, std::string(kMisleadingWords), c.cause};
    // Set for every row, though only the kNotTriggered row expects [DL1ABC] in its step; the steps
    // compared whole would fail if the call sign slipped into them.
    end.about = "DL1ABC";  // the addressee, for a step that names its section
    const std::string step = NextStepAfter(station, end);
    // "copy " is a marker here, not a whole step: the library's name differs between platforms, so
    // this row cannot be compared for equality. Only the kEncoderFailed row carries it, and the
    // match is exact, closing blank included.
    if (c.step == "copy ") {
      // Both ends of the sentence are checked, and the library's name between them is left open. A
      // failed condition would print only true or false, hence the step is added to the message.
      EXPECT_TRUE(step.starts_with("copy ") && step.ends_with(" into the folder that holds the program "
                                                              "(vellumix and vellumix-check), in place of any copy "
                                                              "there"))
          << step;
    } else {
      // The whole text is compared, so rewording a step in NextStepAfter means changing its row
      // too.
      EXPECT_EQ(step, c.step);
    }
  }
}

}  // namespace
}  // namespace vellumix::check
