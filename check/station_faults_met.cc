// The station's faults that one message meets: the station reviewed as a
// whole, and of its findings those about what this message's run reads.
#include <map>
#include <set>

#include "check/review.h"
#include "driver/page_assembly.h"
#include "library/library_log.h"
#include "page/template_copy.h"
#include "platform/platform.h"
#include "station/host_text.h"

namespace vellumix::check {
namespace {

// The ends a run reaches only after it has read the settings for the
// message; and of those, the ones it reaches after making a page.
bool ReadTheSettings(const RunEnd& end) {
  switch (end.outcome) {
    case Outcome::kConverted:
    case Outcome::kProfileUnreadable:
    case Outcome::kNoTemplate:
    case Outcome::kPageNotWhole:
    case Outcome::kFollowUpNotWritten:
      return true;
    case Outcome::kNotConverted:
      return end.cause == EndCause::kConvertDeclined;  // not a subject mark, which ends it before
    case Outcome::kBlockFound:
    case Outcome::kAnnounced:
    case Outcome::kNothingToAnnounce:
    case Outcome::kStationBusy:
    case Outcome::kEarlierWorkUnfinished:
    case Outcome::kMessageUnreadable:
    case Outcome::kHeaderLineTooLong:
    case Outcome::kSettingsUnreadable:  // told by the run, at the settings
    case Outcome::kAnnouncementFailed:
    case Outcome::kUnexpected:
      return false;
  }
  return false;
}

bool WentToAnnounce(const RunEnd& end) {
  return end.outcome == Outcome::kAnnounced || end.outcome == Outcome::kNothingToAnnounce ||
         end.outcome == Outcome::kAnnouncementFailed;
}

bool MadeAPage(const RunEnd& end) {
  return end.outcome == Outcome::kConverted || end.outcome == Outcome::kPageNotWhole ||
         end.outcome == Outcome::kFollowUpNotWritten;
}

// The files a page is made from (shown as the operator names them) and the
// variables it prints.
struct PageSources {
  std::set<std::string> files;
  std::set<std::string> variables;
};

void AddSources(const Station& station, const std::string& path, PageSources& sources) {
  if (!sources.files.insert(ShownPath(station, path)).second) return;
  bool found = false;
  for (const NamedSpot& spot : NamesIn(path, &found)) {
    if (spot.name.empty()) continue;
    if (IsVariable(spot.name)) {
      sources.variables.insert(spot.name);
    } else {
      AddSources(station, FragmentPath(station, spot.name), sources);
    }
  }
}

std::optional<std::string> PageTemplate(const Station& station, const RunInputs& inputs) {
  if (!inputs.settings.template_path.empty()) return inputs.settings.template_path;
  return FindBlankTemplate(station, BreakDownClock(inputs.clock_reading).second);
}

// The profile key a line of PERSONAL.TXT was meant to set, as the operator
// meant it: "$QTH" for " $qth=Springfield" and for "QTH=Springfield".
std::string MeantProfileKey(std::string_view line) {
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
  std::string key = platform::UpperAscii(line.substr(0, line.find('=')));
  return key.starts_with('$') ? key : "$" + key;
}

std::map<int, std::string> ProfileKeysByLine(const Station& station) {
  std::map<int, std::string> keys;
  HostTextFile text = OpenHostText(ProfilePath(station));
  if (!text.stream.is_open()) return keys;
  for (const NumberedPiece& piece : ReadNumberedPieces(text.stream, kPieceLimit))
    if (!piece.continues_line) keys[piece.line] = MeantProfileKey(piece.text);
  return keys;
}

// The profile keys whose values the page prints ($VERSION is read from
// $PROGRAM_VERSION), and $MYCALL where a report or a copy of the page is
// signed with it.
std::set<std::string> ProfileKeysPrinted(const PageSources& sources, const ConverterSettings& settings) {
  std::set<std::string> keys;
  for (const std::string& variable : sources.variables)
    keys.insert(variable == "VERSION" ? std::string("$PROGRAM_VERSION") : "$" + variable);
  if (settings.SYSTEM || settings.COPY) keys.insert("$MYCALL");
  return keys;
}

// Told already: the same finding, or one at the very place where the run
// ends, which is that cause told by the run (packet.ini missing, a
// template's character that ANSI lacks).
bool AlreadyTold(const Findings& findings, const RunEnd& end, const Finding& finding) {
  if (IsFailure(end.outcome) && finding.file == end.file && finding.line == end.line) return true;
  for (const Finding& f : findings.all())
    if (f.file == finding.file && f.line == finding.line && f.text == finding.text) return true;
  return false;
}

bool IsLibraryLog(const Station& station, const std::string& file) {
  for (LibraryKind kind : {LibraryKind::kHtmlib, LibraryKind::kHtmlmid})
    if (file == ShownPath(station, LibraryLogPath(station, kind))) return true;
  return false;
}

// The files the run itself told of: a library log it counts a use in.
std::set<std::string> FilesTold(const Findings& findings) {
  std::set<std::string> files;
  for (const Finding& f : findings.all()) files.insert(f.file);
  return files;
}

// A first 7plus part is looked for with PUB_DIR from packet.ini.
void TellPublicDirFaults(const Station& station, const RunEnd& end, Findings& findings) {
  Findings station_findings;
  ReviewPublicDir(station, station_findings);
  ReviewEncodings(station, station_findings);
  const std::string packet_ini = ShownPath(station, PacketIniPath(station));
  for (const Finding& f : station_findings.all())
    if (f.attention && f.file == packet_ini && !AlreadyTold(findings, end, f))
      findings.Attention(f.file, f.line, f.text);
}

}  // namespace

void TellStationFaultsMet(const Station& station, const RunEnd& end, const ForecastReading& reading,
                          const Findings& told, Findings& findings) {
  if (WentToAnnounce(end) && end.outcome != Outcome::kAnnounced) TellPublicDirFaults(station, end, findings);
  if (!ReadTheSettings(end)) return;
  const std::set<std::string> files_told = FilesTold(told);
  Findings station_findings;
  const SettingsReview settings = ReviewSettings(station, station_findings);
  const std::string settings_file = ShownPath(station, SettingsPath(station));
  const std::set<int>& settings_lines = reading.settings_lines;
  PageSources sources;
  std::set<std::string> keys_printed;
  std::map<int, std::string> profile_keys;
  const std::string profile_file = ShownPath(station, ProfilePath(station));
  if (MadeAPage(end)) {
    ReviewTemplates(station, settings, station_findings);
    ReviewProfile(station, station_findings);
    ReviewLibraryLogs(station, station_findings);
    if (std::optional<std::string> page_template = PageTemplate(station, reading.inputs))
      AddSources(station, *page_template, sources);
    keys_printed = ProfileKeysPrinted(sources, reading.inputs.settings);
    profile_keys = ProfileKeysByLine(station);
  }
  ReviewEncodings(station, station_findings);
  auto meets = [&](const Finding& f) {
    if (f.file == settings_file) return f.line == 0 || settings_lines.contains(f.line);
    if (sources.files.contains(f.file)) return true;
    // A library log the run counts a use in, which it writes anew.
    if (IsLibraryLog(station, f.file)) return files_told.contains(f.file);
    if (f.file != profile_file || !MadeAPage(end)) return false;
    if (f.line > 0) return keys_printed.contains(profile_keys[f.line]);
    // Of the whole file: no call sign, or the file not read whole.
    return !Contains(f.text, "$MYCALL") || keys_printed.contains("$MYCALL");
  };
  for (const Finding& f : station_findings.all())
    if (f.attention && meets(f) && !AlreadyTold(told, end, f) && !AlreadyTold(findings, end, f))
      findings.Attention(f.file, f.line, f.text);
}

}  // namespace vellumix::check
