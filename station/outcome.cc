#include "station/outcome.h"

#include <algorithm>
#include <utility>

#include "platform/character_marks.h"
#include "platform/host_names.h"
#include "platform/platform.h"

namespace vellumix {
namespace {

// Text from the station's files may hold control characters: they must not
// move the console's cursor when the record is printed. A character the
// text carries as a mark stays one, for the writer to show.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  platform::ForEachPart(
      text,
      [&](std::string_view plain) {
        for (char c : plain) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
      },
      [&](char32_t code) { out += platform::CharacterMark(code); });
  return out;
}

}  // namespace

bool IsFailure(Outcome outcome) {
  // There is no default label, so a compiler that checks enum switches can point out an outcome
  // added without being sorted here.
  switch (outcome) {
    case Outcome::kConverted:
    case Outcome::kNotConverted:
    case Outcome::kBlockFound:
    case Outcome::kAnnounced:
    case Outcome::kNothingToAnnounce:
      return false;
    case Outcome::kStationBusy:
    case Outcome::kEarlierWorkUnfinished:
    case Outcome::kMessageUnreadable:
    case Outcome::kHeaderLineTooLong:
    case Outcome::kSettingsUnreadable:
    case Outcome::kProfileUnreadable:
    case Outcome::kNoTemplate:
    case Outcome::kPageNotWhole:
    case Outcome::kFollowUpNotWritten:
    case Outcome::kAnnouncementFailed:
    case Outcome::kUnexpected:
      return true;
  }
  return true;  // not an Outcome at all
}

std::string_view OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kConverted: return "converted";
    case Outcome::kNotConverted: return "not converted";
    case Outcome::kBlockFound: return "block found";
    case Outcome::kAnnounced: return "announced";
    case Outcome::kNothingToAnnounce: return "nothing to announce";
    case Outcome::kStationBusy: return "station busy";
    case Outcome::kEarlierWorkUnfinished: return "earlier work unfinished";
    case Outcome::kMessageUnreadable: return "message unreadable";
    case Outcome::kHeaderLineTooLong: return "header line too long";
    case Outcome::kSettingsUnreadable: return "settings unreadable";
    case Outcome::kProfileUnreadable: return "station profile unreadable";
    case Outcome::kNoTemplate: return "no template";
    case Outcome::kPageNotWhole: return "page not made whole";
    case Outcome::kFollowUpNotWritten: return "follow-up not written";
    case Outcome::kAnnouncementFailed: return "announcement failed";
    case Outcome::kUnexpected: return "unexpected failure";
  }
  return "?";
}

std::string LocatedText(std::string_view file, int line, std::string_view text) {
  std::string out;
  if (!file.empty()) {
    out = file;
    if (line > 0) out += ":" + std::to_string(line);
    out += ": ";
  }
  out += text;
  return out;
}

std::string NamedInBrief(const std::vector<std::string>& names, std::size_t shown) {
  const std::size_t told = names.size() > shown ? shown : names.size();
  std::string out;
  for (std::size_t i = 0; i < told; ++i) {
    if (i > 0) out += i + 1 == told && told == names.size() ? " and " : ", ";
    out += names[i];
  }
  if (told < names.size()) out += " and " + std::to_string(names.size() - told) + " more";
  return out;
}

std::string_view CauseWords(EndCause cause) {
  switch (cause) {
    case EndCause::kNone:
      return "";
    case EndCause::kFileMissing: return "missing or unreadable";
    case EndCause::kMissing: return "missing";
    case EndCause::kNotAFolder: return "a file, not a folder";
    case EndCause::kUtf16Misfit: return "saved as Unicode (UTF-16)";
    case EndCause::kNoBlankTemplate: return "no blank template exists";
    case EndCause::kTemplateCannotBeOpened: return "the template cannot be opened";
    case EndCause::kEncoderFailed: return "the encoder library";
    case EndCause::kPathTooLong: return "the public tree holds a folder path longer than";
    case EndCause::kNoLineForFile: return "nothing is announced: the FILENAME.LST beside";
    case EndCause::kConvertDeclined: return "CONVERT=NO converts only";
    case EndCause::kSubjectSlash: return "the subject starts with /";
    case EndCause::kSubjectPlainText: return "the subject holds ^.txt or ^.cw";
    case EndCause::kNotTriggered: return "no trigger";
    // The value follows as written: "CONVERT=yes reads as NO".
    case EndCause::kConvertMisread: return "CONVERT=";
    case EndCause::kNoNewFile: return "takes no new file";
    case EndCause::kBlankTemplateUnreadable: return "the blank template the clock gives cannot be opened";
    case EndCause::kFolderInTheWay: return "a folder stands under the name of a file the run writes";
  }
  return "";
}

namespace {
constexpr std::string_view kNoSectionFor = ": the subject has no ^.htm, and the settings have no [";
}  // namespace

std::string NoTriggerRest(std::string_view addressee) {
  return std::string(kNoSectionFor) + std::string(addressee) +
         "] section: with CONVERT=YES only a triggered message is converted";
}

std::string AboutInReason(EndCause cause, std::string_view reason) {
  if (cause != EndCause::kNotTriggered) return "";
  const std::size_t at = reason.find(std::string(CauseWords(cause)) + std::string(kNoSectionFor));
  if (at == std::string_view::npos) return "";
  const std::size_t start = at + CauseWords(cause).size() + kNoSectionFor.size();
  const std::size_t end = reason.find(']', start);
  return end == std::string_view::npos ? "" : std::string(reason.substr(start, end - start));
}

EndCause FolderNotThere(std::string_view folder) {
  return platform::Exists(platform::WithoutTrailingSeparators(folder)) ? EndCause::kNotAFolder : EndCause::kMissing;
}

// Never returns; switch cases elsewhere that call it without a break rely on that.
void EndRun(Outcome outcome, std::string file, std::string detail, int line) {
  throw RunStopped{RunEnd{outcome, std::move(file), line, std::move(detail)}};
}

void EndRun(Outcome outcome, EndCause cause, std::string file, std::string_view rest, int line, std::string about) {
  std::string detail(CauseWords(cause));
  detail += rest;
  RunEnd end{outcome, std::move(file), line, std::move(detail), cause};
  end.about = std::move(about);
  throw RunStopped{std::move(end)};
}

bool Meets(const SourceRead& read, const SourceRead& about) {
  if (!platform::EqualIgnoringCase(read.file, about.file)) return false;
  if (read.taken == Taken::kWholeFile || about.taken == Taken::kWholeFile) return true;
  switch (about.taken) {
    case Taken::kValue:
      return read.taken == Taken::kValue && read.key == about.key && (about.line == 0 || about.line == read.line);
    case Taken::kStop:
      return read.taken == Taken::kStop && read.line == about.line;
    case Taken::kLine:
      return (read.taken == Taken::kLine || read.taken == Taken::kValue || read.taken == Taken::kStop) &&
             read.line == about.line;
    case Taken::kPassedOver:
      return read.taken != Taken::kFolder && read.line == about.line;
    case Taken::kFolder:
      return read.taken == Taken::kFolder;
    case Taken::kWholeFile:
      break;
  }
  return true;
}

SourceRead Explanation::Source() const {
  if (about) return *about;
  return SourceRead{file, line, line == 0 ? Taken::kWholeFile : Taken::kLine};
}

Explanation& Explanations::Note(std::string_view file, int line, std::string_view text) {
  explanations_.push_back({false, Printable(file), line, Printable(text)});
  return explanations_.back();
}

Explanation& Explanations::Attention(std::string_view file, int line, std::string_view text) {
  explanations_.push_back({true, Printable(file), line, Printable(text)});
  return explanations_.back();
}

Explanation& Explanations::Change(std::string_view file, int line, std::string_view text) {
  explanations_.push_back({false, Printable(file), line, Printable(text), true});
  return explanations_.back();
}

void Explanations::Add(Explanation explanation) { explanations_.push_back(std::move(explanation)); }

void Explanations::Read(SourceRead read) {
  for (const SourceRead& r : reads_)
    if (r.taken == read.taken && r.line == read.line && r.key == read.key && r.file == read.file) return;
  reads_.push_back(std::move(read));
}

bool Explanations::ReadWhat(const Explanation& finding) const {
  const SourceRead about = finding.Source();
  return std::any_of(reads_.begin(), reads_.end(), [&](const SourceRead& read) { return Meets(read, about); });
}

bool Explanations::NeedAttention() const {
  return std::any_of(explanations_.begin(), explanations_.end(), [](const Explanation& e) { return e.attention; });
}

}  // namespace vellumix
