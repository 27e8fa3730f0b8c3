// The settings file explained line by line, as ClassifySettingsLine reads it.
#include "check/review.h"
#include "driver/page_assembly.h"
#include "platform/host_names.h"
#include "station/host_text.h"
#include "station/settings_file.h"
#include "platform/platform.h"

namespace vellumix::check {
namespace {


// A range test rather than std::islower: it does not depend on the locale, and a negative char, as
// a byte above 127 can be, gives false instead of undefined behaviour.
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }


// What is carried from line to line of one settings file. It holds references, so station,
// findings and review have to outlive it. The meaning of a key depends on the section set before
// it, so lines must be fed in file order.
struct SettingsWalk {
  const Station& station;
  Findings& findings;
  SettingsReview& review;
  std::string file;
  bool in_section = false;
  std::string section = {};  // the name of the section the walk is in
  bool setup_seen = false;
  std::string first_addressee = {};  // a section above [SETUP], with its line
  int first_addressee_line = 0;
  std::string order = {};
  std::string values = {};  // how the current section's yes/no keys read
  int section_line = 0;
};

// Puts the gathered values down as one note at the section's own line. It must run before
// section_line moves on, or the values of one section would be told at the line of the next. A
// section without such values gives no note.
void FlushValues(SettingsWalk& walk) {
  if (!walk.values.empty()) walk.findings.Note(walk.file, walk.section_line, walk.values);
  walk.values.clear();
}

void ReviewSection(SettingsWalk& walk, const SettingsLine& line, int number) {
  FlushValues(walk);
  walk.in_section = true;
  std::string name(line.section);
  walk.section = name;
  walk.section_line = number;
  if (!walk.order.empty()) walk.order += ", ";
  walk.order += "[" + name + "] line " + std::to_string(number);
  // The two differ when the name was cut: [ABCDEFGHIJKL] is read as [ABCDEFGHIJ]. The checks below
  // use the cut name, as that is what counts.
  if (line.written_section != line.section)
    NeedsAttention(walk.findings, walk.file, number,
                   "[" + std::string(line.written_section) + "] is read as [" + name +
                       "]: only the first ten characters of a section's name count",
                   "make sure no other section starts with the same ten characters")
        .Is(FindingKind::kSectionNameCut);
  // An exact comparison, so [Setup] does not pass here. It gets the misspelling finding further
  // down and, where it comes first, is kept as the first addressee like an ordinary section.
  if (name == kSetup) {
    if (!walk.setup_seen && !walk.first_addressee.empty())
      NeedsAttention(walk.findings, walk.file, number,
                     "[SETUP] comes after [" + walk.first_addressee + "] (line " +
                         std::to_string(walk.first_addressee_line) +
                         "): for a message with ^.htm in its subject, to anyone but " + walk.first_addressee +
                         ", Vellumix stops reading at line " + std::to_string(walk.first_addressee_line) +
                         ", so neither [SETUP] nor the addressee's own section below it counts",
                     "move [SETUP] and its lines to the top of the file, above every other section")
          .Is(FindingKind::kSetupBelowAddressee)
          // Met by a run whose reading stops there, not by one that reads
          // the addressee's own section and goes on.
          .About({walk.file, walk.first_addressee_line, Taken::kStop});
    walk.setup_seen = true;
    return;
  }
  if (platform::EqualIgnoringCase(name, kSetup))
    NeedsAttention(walk.findings, walk.file, number,
                   "[" + name + "] is not [SETUP]: only the name in capitals holds for every message",
                   "write it as [SETUP]")
        .Is(FindingKind::kSetupMisspelt)
        // Every message whose reading gets there passes it over.
        .About({walk.file, number, Taken::kPassedOver});
  // Keeps the first such section and its line; later ones do not replace it, since the reading can
  // already stop at the first. Once [SETUP] has been seen nothing is kept, because the order is
  // then right.
  if (!walk.setup_seen && walk.first_addressee.empty()) {
    walk.first_addressee = name;
    walk.first_addressee_line = number;
  }
}

// A key no reader knows, with the one the operator likely meant.
void TellUnknownKey(SettingsWalk& walk, const SettingsLine& line, int number) {
  const std::string what = Quoted(line.key) + " is no key Vellumix knows: the line is passed over";
  if (std::optional<std::string> meant = NearestName(line.key, SettingsKeyNames())) {
    NeedsAttention(walk.findings, walk.file, number, what,
                   "did you mean " + *meant + "? Write " + *meant + "=" + std::string(line.value) + " on this line")
        .Is(FindingKind::kSettingsLinePassedOver);
    return;
  }
  std::string keys;
  for (std::string_view key : SettingsKeyNames()) keys += (keys.empty() ? "" : ", ") + std::string(key);
  NeedsAttention(walk.findings, walk.file, number, what, "correct the key; the keys are " + keys)
      .Is(FindingKind::kSettingsLinePassedOver);
}

void ReviewKey(SettingsWalk& walk, const SettingsLine& line, int number) {
  std::string setting = std::string(line.key) + "=" + std::string(line.value);
  // Comes before the key is looked at, so a TEMPLATE= above every section is neither checked nor
  // added to named_templates, and an unknown key there gets this finding instead of a suggested
  // name.
  if (!walk.in_section) {
    NeedsAttention(walk.findings, walk.file, number, setting + " is passed over: it stands before any section",
                   "move the line below [SETUP], or below the section of the addressee it is meant for")
        .Is(FindingKind::kSettingsLinePassedOver);
    return;
  }
  switch (KindOfSettingsKey(line.key)) {
    case SettingsKeyKind::kUnknown:
      TellUnknownKey(walk, line, number);
      return;
    case SettingsKeyKind::kTemplate: {
      std::string path = NamedTemplatePath(walk.station, line.value);
      if (!platform::Exists(path)) {
        NeedsAttention(walk.findings, walk.file, number,
                       setting + ": " + ShownPath(walk.station, path) +
                           " does not exist, so the messages this section converts go out unconverted",
                       "put the template " + ShownPath(walk.station, path) +
                           " in place, or correct the name on this line")
            .Is(FindingKind::kTemplateNamedMissing)
            .Names(ShownPath(walk.station, path));
        return;
      }
      // Recorded before the try at opening, so a path that exists but cannot be opened is still
      // handed to the template review, and under [SETUP] still becomes setup_template.
      walk.review.named_templates.push_back(path);
      // There, but not to be opened (a folder under its name): told as the
      // run meets it.
      if (HostTextFile text = OpenHostText(path); !text.stream.is_open())
        NeedsAttention(walk.findings, walk.file, number,
                       setting + ": " + ShownPath(walk.station, path) + " cannot be opened: " +
                           text.stream.error().words + ", so the messages this section converts go out unconverted",
                       "make " + ShownPath(walk.station, path) +
                           " a template file that can be read, or correct the name on this line")
            .Is(FindingKind::kTemplateNamedMissing)
            .Names(ShownPath(walk.station, path));
      if (walk.section == kSetup) walk.review.setup_template = path;
      if (std::string_view name = platform::LastPathElement(path); name.size() > kTemplateNameLimit)
        walk.findings.Note(walk.file, number,
                           "pages and reports name this template by its first " +
                               std::to_string(kTemplateNameLimit) + " characters: " +
                               std::string(name.substr(0, kTemplateNameLimit)));
      return;
    }
    case SettingsKeyKind::kYesNo: {
      // The return keeps this line out of the section's "read as" note, which would otherwise show
      // a value that has no effect there.
      if (line.key == kJournalKey && walk.section != kSetup) {
        NeedsAttention(walk.findings, walk.file, number,
                       setting + " is passed over: the run journal is turned off in [SETUP] only",
                       "move the line into [SETUP]")
            .Is(FindingKind::kSettingsLinePassedOver);
        return;
      }
      std::string reading = IsYes(line.value) ? "yes" : "no";
      walk.values += (walk.values.empty() ? "read as: " : ", ") + std::string(line.key) + " " + reading;
      // The reading and the warning are separate: YES! reads as yes and yes reads as no, and both
      // are told as unclear, since neither is exactly YES or exactly NO.
      if (line.value != "YES" && line.value != "NO")
        NeedsAttention(walk.findings, walk.file, number,
                       setting + " is read as " + reading +
                           ": a value counts as yes when it holds YES in capitals anywhere",
                       "write " + std::string(line.key) + "=YES or " + std::string(line.key) + "=NO")
            .Is(FindingKind::kSettingsValueUnclear);
      return;
    }
  }
}

// A line the reader takes for a comment, though it looks like a setting.
void ReviewComment(SettingsWalk& walk, std::string_view piece, int number) {
  // Both signs are needed: a small first letter and an = somewhere in the piece. "see a=b" is
  // reported too, while "see below" passes without a word.
  if (piece.empty() || !IsLowerLetter(piece.front()) || piece.find('=') == std::string_view::npos) return;
  std::string text(piece.substr(0, piece.find_first_of("\r\n")));
  // The part before the first = is raised and the value keeps its case: template=Page.htm becomes
  // TEMPLATE=Page.htm in the advice.
  const std::string upper = platform::UpperAscii(text.substr(0, text.find('=')));
  NeedsAttention(walk.findings, walk.file, number,
                 text + " is passed over: a line that starts with a small letter is taken as a comment",
                 "write the key in capitals: " + upper + text.substr(text.find('=')))
      .Is(FindingKind::kSettingsLinePassedOver);
}

// The line that starts with the piece at `first`, its pieces joined.
std::string WholeLine(const std::vector<NumberedPiece>& pieces, std::size_t first) {
  std::string line = pieces[first].text;
  for (std::size_t i = first + 1; i < pieces.size() && pieces[i].continues_line; ++i) line += pieces[i].text;
  return line.substr(0, line.find_first_of("\r\n"));
}

// A key line longer than a piece: the run takes its value from the first
// 79 characters only.
void ReviewCutKey(SettingsWalk& walk, const SettingsLine& line, const std::string& whole, int number) {
  std::optional<KeyValue> split = SplitKeyValue(whole);
  // Three ways out: the whole line does not split into a key and a value, nothing of the value was
  // lost, or a blank at or before the cut is taken as the value's end. With 70 characters kept, a
  // blank at index 70 still means no loss, while a first blank at index 71 leads to the finding.
  // No blank gives npos, which counts as past the cut.
  if (!split || split->value.size() <= line.value.size() || split->value.find(' ') <= line.value.size()) return;
  NeedsAttention(walk.findings, walk.file, number,
                 whole + " is longer than the 79 characters a line holds: the run takes the value " +
                     Quoted(line.value) + ", its first " + std::to_string(line.value.size()) + " characters",
                 "shorten the line to 79 characters or fewer")
      .Is(FindingKind::kValueCut);
}

// The rest of a line longer than the 79 characters the run reads at once,
// judged as the run reads it: as a line of its own. A rest that reads as a
// key or a section changes what the run does; one that reads as a comment
// changes nothing, worth a note only after a key or a section.
void ReviewLineRest(SettingsWalk& walk, const NumberedPiece& first, const NumberedPiece& rest) {
  const SettingsLine head = ClassifySettingsLine(first.text);
  const SettingsLine read = ClassifySettingsLine(rest.text);
  const std::string rest_text = Quoted(rest.text.substr(0, rest.text.find_first_of("\r\n")));
  // A key the run does not know, or one above every section, is passed
  // over like any line of its kind: the rest changes nothing.
  const bool sets = read.kind == SettingsLineKind::kSection ||
                    (read.kind == SettingsLineKind::kKey && walk.in_section &&
                     KindOfSettingsKey(read.key) != SettingsKeyKind::kUnknown);
  if (sets) {
    const std::string head_text = Quoted(first.text.substr(0, 20) + "...");
    const std::string does = read.kind == SettingsLineKind::kKey
                                 ? "sets " + std::string(read.key) + "=" + std::string(read.value)
                                 : "opens the section [" + std::string(read.section) + "]";
    NeedsAttention(walk.findings, walk.file, rest.line,
                   "the line " + head_text + " is longer than the 79 characters the run reads at once: its rest " +
                       rest_text + " is read as a line of its own, and " + does,
                   "shorten the line to 79 characters or fewer, or put its rest on a line of its own where it "
                   "is meant to count")
        .Is(FindingKind::kLineTooLong);
    // What it sets or opens counts as any line's would.
    if (read.kind == SettingsLineKind::kKey) {
      // The rest goes through the same walk as a line of its own, so one that opens [ALL] makes
      // the lines after it belong to [ALL], and a second finding can follow from the key or
      // section itself.
      ReviewKey(walk, read, rest.line);
    } else {
      ReviewSection(walk, read, rest.line);
    }
    return;
  }
  // Reached when the rest changes nothing. The note is made where a key or section was cut, or
  // where the rest is a key without effect, unknown or above every section; a long comment whose
  // rest is a comment too stays silent.
  if (head.kind == SettingsLineKind::kKey || head.kind == SettingsLineKind::kSection ||
      read.kind == SettingsLineKind::kKey)
    walk.findings.Note(walk.file, rest.line,
                       "the line is longer than the 79 characters the run reads at once: its rest " + rest_text +
                           " is passed over")
        .Is(FindingKind::kLineTooLong);
}

}  // namespace

SettingsReview ReviewSettings(const Station& station, Findings& findings) {
  SettingsReview review;
  std::string path = SettingsPath(station);
  SettingsWalk walk{station, findings, review, ShownPath(station, path)};
  HostTextFile text = OpenHostText(path);  // as the run reads it
  platform::InputStream& in = text.stream;
  // Exists is asked after the failed open to part two cases: a file that is there but cannot be
  // opened needs the operator, while no file at all is told as a plain note.
  if (!in.is_open() && platform::Exists(path)) {
    NeedsAttention(findings, walk.file, 0,
                   "cannot be opened: " + in.error().words +
                       ": a run reads no settings, so only messages with ^.htm in the subject are converted, with "
                       "the defaults",
                   "make " + walk.file + " a settings file that can be read")
        .Is(FindingKind::kFileNotWhole);
    return review;
  }
  if (!in.is_open()) {
    findings.Note(walk.file, 0,
                  "no settings file: only messages with ^.htm in the subject are converted, with the "
                  "defaults");
    return review;
  }
  const std::vector<NumberedPiece> pieces = ReadNumberedPieces(in, kPieceLimit);
  std::size_t line_start = 0;  // the first piece of the line being read
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const NumberedPiece& piece = pieces[i];
    if (piece.continues_line) {
      // The rest of a long line skips the switch below, because ReviewLineRest decides what it
      // counts as. line_start stays where it is, so a further rest is still set against the piece
      // that began the line.
      ReviewLineRest(walk, pieces[line_start], piece);
      continue;
    }
    line_start = i;
    SettingsLine line = ClassifySettingsLine(piece.text);
    // The look ahead tells whether this key's line was cut. The check comes on top of the switch:
    // the key is still reviewed below with the shortened value, as the run takes it.
    if (line.kind == SettingsLineKind::kKey && i + 1 < pieces.size() && pieces[i + 1].continues_line)
      ReviewCutKey(walk, line, WholeLine(pieces, i), piece.line);
    switch (line.kind) {
      case SettingsLineKind::kEmpty: break;
      case SettingsLineKind::kSection: ReviewSection(walk, line, piece.line); break;
      case SettingsLineKind::kKey: ReviewKey(walk, line, piece.line); break;
      case SettingsLineKind::kComment: ReviewComment(walk, piece.text, piece.line); break;
    }
  }
  // No section follows the last one to flush its values, so it is done here; without this call the
  // last section's note would be lost.
  FlushValues(walk);
  // Asked after the walk, since the list of pieces does not itself show whether reading ended at
  // the end of the file or at a failure. Findings from the pieces read before a failure stay.
  if (in.Failed())
    NeedsAttention(findings, walk.file, 0,
                   "cannot be read whole" + SystemWords(in.error()) + ": no message is converted",
                   "see that the file is not open in another program, then check again")
        .Is(FindingKind::kFileNotWhole);
  if (walk.order.empty()) {
    findings.Note(walk.file, 0, "no sections: every key is passed over");
  } else {
    findings.Note(walk.file, 0, "sections in order: " + walk.order);
  }
  if (!walk.setup_seen) findings.Note(walk.file, 0, "no [SETUP] section: the defaults hold for every message");
  return review;
}

}  // namespace vellumix::check
