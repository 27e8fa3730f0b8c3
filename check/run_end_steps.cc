// What to do after a run that failed, announced nothing or left its message
// as it came: the run's reason stays as the journal keeps it, and the next
// step is added here, for the message check and for runs read back from the
// journal, chosen by the cause the end carries, never by the reason's words.
#include "check/review.h"
#include "platform/platform.h"
#include "sevenplus/info_message.h"

namespace vellumix::check {
namespace {

// The answer to kUtf16Misfit for the settings, the profile, a template, the page and an
// announcement alike, so the advice reads the same whichever file holds the character.
constexpr std::string_view kWriteItAnotherWay =
    "write that character another way and save the file as ANSI (in Notepad: File, Save As, Encoding: ANSI)";
constexpr std::string_view kMessageGone =
    "nothing, if the message was sent or deleted meanwhile; if this keeps happening, see that Corvina starts "
    "Vellumix with the path of the message";
// The fallback where a file could not be read or written: a cause with no case of its own ends
// here, so a new EndCause gets this advice until it has one. NotConvertedStep falls back to
// "nothing" instead.
constexpr std::string_view kMayBeOpen =
    "see that the file is not open in another program and that the disk has room, then check again";

// A folder the run may not write in: its permissions are the operator's.
std::string LetTheRunWrite(const RunEnd& end) {
  // end.file has to name the folder here, not the file that could not be made in it, since the
  // words put it right after "the folder".
  return "let the user Corvina runs as write in the folder " + end.file + " (its permissions), then check again";
}

// True both where nothing has the name and where a file has it; MakeTheFolder then tells the two
// apart. kPageNotWhole also asks this where the message itself may be gone, so a true answer does
// not by itself mean that a folder must be made.
bool FolderNotThere(const RunEnd& end) {
  return end.cause == EndCause::kMissing || end.cause == EndCause::kNotAFolder;
}

// A folder to make, or a file in its way to move first.
std::string MakeTheFolder(const RunEnd& end) {
  if (end.cause != EndCause::kNotAFolder) return "make the folder " + end.file;
  std::string file = end.file;
  while (!file.empty() && (file.back() == '\\' || file.back() == '/')) file.pop_back();
  return "a file named " + file + " stands where the folder must be: rename or move it, then make the folder " +
         end.file;
}

std::string AnnouncementStep(const RunEnd& end) {
  switch (end.cause) {
    case EndCause::kEncoderFailed:
      return "copy " + EncoderFile() + " from the Vellumix package into the folder that holds the program "
             "(vellumix and vellumix-check), in place of any copy there";
    case EndCause::kFileMissing:  // packet.ini, the one file read for PUB_DIR
      return "put Corvina's packet.ini back in the home folder, with a line PUB_DIR= naming the public folder tree";
    case EndCause::kMissing:
    case EndCause::kNotAFolder:
      return MakeTheFolder(end);
    case EndCause::kPathTooLong:
      return "give the folders of the public tree shorter names";
    case EndCause::kNoNewFile:
      return LetTheRunWrite(end);
    case EndCause::kFolderInTheWay:
      return "move the folder " + end.file + " out of " + std::string(platform::PathFolder(end.file)) +
             "\\: the run writes its work files there and removes them";
    case EndCause::kUtf16Misfit:
      return std::string(kWriteItAnotherWay);
    default:
      return std::string(kMayBeOpen);
  }
}

std::string NoTemplateStep(const Station& station, const RunEnd& end) {
  switch (end.cause) {
    case EndCause::kNoBlankTemplate:
      return "put a template named blank00.htm in " + ShownPath(station, TemplateFolder(station)) +
             ", or name one for every message with a line TEMPLATE=name.htm under [SETUP] in " +
             ShownPath(station, SettingsPath(station));
    case EndCause::kTemplateCannotBeOpened:
      return "put the template " + end.file + " in place, or correct the name after TEMPLATE= in " +
             ShownPath(station, SettingsPath(station));
    case EndCause::kBlankTemplateUnreadable:
      return "make " + end.file + " a template file that can be read, or take it out of " +
             ShownPath(station, TemplateFolder(station));
    case EndCause::kUtf16Misfit:
      return std::string(kWriteItAnotherWay);
    default:
      return std::string(kMayBeOpen);
  }
}

std::string ProfileStep(const RunEnd& end) {
  switch (end.cause) {
    case EndCause::kFileMissing:
      return "write PERSONAL.TXT in the home folder, with a line $MYCALL= and your call sign";
    case EndCause::kUtf16Misfit:
      return std::string(kWriteItAnotherWay);
    default:
      return std::string(kMayBeOpen);
  }
}

// A message left as it came on purpose needs nothing; where it was meant
// to become a page, the step that makes it one.
std::string NotConvertedStep(const Station& station, const RunEnd& end) {
  const std::string settings = ShownPath(station, SettingsPath(station));
  switch (end.cause) {
    case EndCause::kSubjectSlash:
      return "nothing, if it was meant to go out as plain text; else take the / off the start of the subject";
    case EndCause::kSubjectPlainText:
      return "nothing, if it was meant to go out as plain text; else take ^.txt or ^.cw out of the subject";
    case EndCause::kNotTriggered:
      // end.about goes between the brackets as a section name, so it has to hold the addressee.
      // The section belongs below [SETUP] because one above it can end the reading before [SETUP]
      // is reached, as ReviewSection tells.
      return "add ^.htm to the subject, or a [" + end.about + "] section, below [SETUP], to " + settings;
    case EndCause::kConvertMisread:
      // A value counts as yes where it holds YES in capitals, so CONVERT=yes is read as no.
      return "write CONVERT=YES in capitals in " + settings;
    case EndCause::kConvertDeclined:
      return "nothing, if CONVERT=NO is meant; else write CONVERT=YES in " + settings;
    default:
      return "nothing";
  }
}

}  // namespace

// Chooses by outcome first and by cause second, because one cause asks for different steps:
// kMissing is a message gone under kMessageUnreadable, but a folder to make under
// kFollowUpNotWritten.
std::string NextStepAfter(const Station& station, const RunEnd& end) {
  switch (end.outcome) {
    case Outcome::kConverted:
    case Outcome::kAnnounced:
      return "nothing";
    case Outcome::kNotConverted:
      return NotConvertedStep(station, end);
    case Outcome::kBlockFound:
      return "nothing, if it was meant to go out as written: a message that carries a 7plus part, a go_text "
             "block or an HTML page is never converted";
    case Outcome::kNothingToAnnounce:
      // With this cause end.file is the list that lacks the line; otherwise the step names the
      // places where the file and its line can go.
      if (end.cause == EndCause::kNoLineForFile)
        return "add a line to " + end.file + " with the file's name, a blank and a few words about it";
      return "put the file in htmlib\\, htmlmid\\ or the public folder tree (PUB_DIR= in packet.ini), with a "
             "line for it in the FILENAME.LST beside it";
    case Outcome::kStationBusy:
      return "wait for the other run to end; if this stays, see that no vellumix program hangs";
    case Outcome::kEarlierWorkUnfinished:
      return "run vellumix-check on the home folder alone: it names the record in " + end.file +
             " and what to do with it";
    case Outcome::kMessageUnreadable:
      if (end.cause == EndCause::kMissing) return std::string(kMessageGone);
      return std::string(kMayBeOpen);
    case Outcome::kHeaderLineTooLong:
      return "write that line shorter in Corvina and send the message again";
    case Outcome::kSettingsUnreadable:
      return end.cause == EndCause::kUtf16Misfit ? std::string(kWriteItAnotherWay) : std::string(kMayBeOpen);
    case Outcome::kProfileUnreadable:
      return ProfileStep(end);
    case Outcome::kNoTemplate:
      return NoTemplateStep(station, end);
    case Outcome::kPageNotWhole:
      // The page is made in mail\; a message missing there went meanwhile.
      if (FolderNotThere(end) && end.file == ShownPath(station, MailWaitingFolder(station))) return MakeTheFolder(end);
      // The order of the two tests matters: the one above has already taken the mail folder, so
      // what is still missing here is taken to be the message. Swapped, a missing mail folder
      // would be told as a message sent or deleted.
      if (FolderNotThere(end)) return std::string(kMessageGone);
      if (end.cause == EndCause::kUtf16Misfit) return std::string(kWriteItAnotherWay);
      return std::string(kMayBeOpen);
    case Outcome::kFollowUpNotWritten:
      if (FolderNotThere(end)) return MakeTheFolder(end);
      if (end.cause == EndCause::kNoNewFile) return LetTheRunWrite(end);
      return std::string(kMayBeOpen);
    case Outcome::kAnnouncementFailed:
      return AnnouncementStep(end);
    case Outcome::kUnexpected:
      return "check again; if it stays, write down these words and report them";
  }
  // Reached where the outcome is none of the values listed. The switch has no default, so a
  // compiler that checks enum switches can point out an outcome added without a step.
  return "nothing";
}

}  // namespace vellumix::check
