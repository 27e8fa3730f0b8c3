// The files the operator edits in Notepad, saved as UTF-8 or as "Unicode"
// (UTF-16) where the run reads the host's ANSI (Windows-1252).
#include "check/review.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "station/host_text.h"
#include "station/packet_ini.h"
#include "station/settings_file.h"
#include "station/station_profile.h"

namespace vellumix::check {
namespace {

// Long enough that a template's line is seen whole.
constexpr std::size_t kLineLimit = 4096;

constexpr std::string_view kHowToSaveAsAnsi = "in Notepad: File, Save As, Encoding: ANSI";

void ReviewUtf16(const std::string& file, const HostTextFile& text, Findings& findings) {
  if (text.misfit) {
    NeedsAttention(findings, file, text.misfit->line,
                   text.misfit->Why() + ": a run that reads it leaves the message as it came",
                   "write the character another way and save the file as ANSI (" + std::string(kHowToSaveAsAnsi) + ")")
        .Is(FindingKind::kUtf16Misfit);
    return;
  }
  findings.Note(file, 0,
                "is saved as Unicode (UTF-16): Vellumix reads it as the ANSI text it holds, every character "
                "fits; other tools may not, so save it as ANSI (" + std::string(kHowToSaveAsAnsi) + ")")
      .Is(FindingKind::kUtf16Text);
}

// Whether a line of the file changes what a run does: a comment of the
// settings, a line of PERSONAL.TXT or packet.ini that sets nothing, does
// not, whatever it holds. Every line of a template goes into pages.
using LineCounts = bool (*)(std::string_view line);
bool EveryLineCounts(std::string_view) { return true; }
bool SettingsLineCounts(std::string_view line) {
  const SettingsLine read = ClassifySettingsLine(line);
  if (read.kind == SettingsLineKind::kKey || read.kind == SettingsLineKind::kSection) return true;
  // A key in small letters is a slip of its own, told with the settings.
  return !line.empty() && line.front() >= 'a' && line.front() <= 'z' && line.find('=') != std::string_view::npos;
}
bool ProfileLineCounts(std::string_view line) { return ReadProfileSetting(line).has_value(); }
bool PacketIniLineCounts(std::string_view line) { return PublicDirLine(line).has_value(); }

void ReviewEncoding(const Station& station, const std::string& path, LineCounts counts, Findings& findings) {
  const std::string file = ShownPath(station, path);
  if (HostTextFile text = OpenHostText(path); text.utf16) {
    ReviewUtf16(file, text, findings);
    return;
  }
  platform::InputStream in = platform::InputStream::Open(path);
  if (!in.is_open()) return;
  bool first = true;
  bool told_on_a_comment = false;
  for (const NumberedPiece& piece : ReadNumberedPieces(in, kLineLimit)) {
    std::string_view text = piece.text;
    if (first && text.starts_with(kUtf8ByteOrderMark)) {
      findings.Note(file, 1,
                    "starts with a UTF-8 byte order mark: Vellumix passes it over; the file is read as ANSI "
                    "(Windows-1252), so save it as ANSI (" + std::string(kHowToSaveAsAnsi) + ")");
      text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    first = false;
    if (!FindUtf8Sequence(text)) continue;
    const std::string what =
        "holds letters saved as UTF-8 (accented letters and other signs beyond A to Z): each shows as two or "
        "three wrong characters";
    if (!counts(text)) {
      // Nothing a run does changes: worth saying once, without alarm.
      if (!told_on_a_comment)
        findings.Note(file, piece.line, what + " in a line that sets nothing, so nothing changes; save the "
                                        "file as ANSI (" + std::string(kHowToSaveAsAnsi) + ")")
            .Is(FindingKind::kUtf8Text);
      told_on_a_comment = true;
      continue;
    }
    NeedsAttention(findings, file, piece.line, what + " on pages, and a file named with them is not found",
                   "save the file as ANSI (" + std::string(kHowToSaveAsAnsi) + ")")
        .Is(FindingKind::kUtf8Text);
    return;  // one line tells the operator what to do
  }
}

bool IsEditedTemplateFile(std::string_view name) {
  std::string lower = platform::LowerAscii(name);
  return lower.ends_with(".htm") || lower.ends_with(".vlx");
}

}  // namespace

void ReviewEncodings(const Station& station, Findings& findings) {
  ReviewEncoding(station, SettingsPath(station), SettingsLineCounts, findings);
  ReviewEncoding(station, ProfilePath(station), ProfileLineCounts, findings);
  ReviewEncoding(station, PacketIniPath(station), PacketIniLineCounts, findings);
  const std::string folder = TemplateFolder(station);
  if (auto entries = platform::ListFolder(folder)) {
    for (const platform::FolderEntry& entry : *entries)
      if (!entry.is_folder && IsEditedTemplateFile(entry.name)) ReviewEncoding(station, folder + entry.name, EveryLineCounts, findings);
  }
}

}  // namespace vellumix::check
