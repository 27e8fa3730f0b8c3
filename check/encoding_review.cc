// The files the operator edits in Notepad, saved as UTF-8 or as "Unicode"
// (UTF-16) where the run reads the host's ANSI (Windows-1252).
#include "check/review.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "station/host_text.h"

namespace vellumix::check {
namespace {

// Long enough that a template's line is seen whole.
constexpr std::size_t kLineLimit = 4096;

constexpr std::string_view kSaveAsAnsi = "in Notepad: File, Save As, Encoding: ANSI";

void ReviewUtf16(const std::string& file, const HostTextFile& text, Findings& findings) {
  if (text.misfit) {
    findings.Attention(file, text.misfit->line,
                       text.misfit->Why() + ": a run that reads it leaves the message as it came; write the "
                       "character another way and save the file as ANSI (" + std::string(kSaveAsAnsi) + ")");
    return;
  }
  findings.Note(file, 0,
                "is saved as Unicode (UTF-16): Vellumix reads it as the ANSI text it holds, every character "
                "fits; other tools may not, so save it as ANSI (" + std::string(kSaveAsAnsi) + ")");
}

void ReviewEncoding(const Station& station, const std::string& path, Findings& findings) {
  const std::string file = ShownPath(station, path);
  if (HostTextFile text = OpenHostText(path); text.utf16) {
    ReviewUtf16(file, text, findings);
    return;
  }
  platform::InputStream in = platform::InputStream::Open(path);
  if (!in.is_open()) return;
  bool first = true;
  for (const NumberedPiece& piece : ReadNumberedPieces(in, kLineLimit)) {
    std::string_view text = piece.text;
    if (first && text.starts_with(kUtf8ByteOrderMark)) {
      findings.Note(file, 1,
                    "starts with a UTF-8 byte order mark: Vellumix passes it over; the file is read as ANSI "
                    "(Windows-1252), so save it as ANSI (" + std::string(kSaveAsAnsi) + ")");
      text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    first = false;
    if (FindUtf8Sequence(text)) {
      findings.Attention(file, piece.line,
                         "holds UTF-8 text: each letter outside ASCII is written as two or more bytes, which "
                         "pages marked ISO-8859-1 show garbled and which name no file; save the file as ANSI "
                         "(Windows-1252; " + std::string(kSaveAsAnsi) + ")");
      return;  // one line tells the operator what to do
    }
  }
}

bool IsEditedTemplateFile(std::string_view name) {
  std::string lower = platform::LowerAscii(name);
  return lower.ends_with(".htm") || lower.ends_with(".vlx");
}

}  // namespace

void ReviewEncodings(const Station& station, Findings& findings) {
  ReviewEncoding(station, SettingsPath(station), findings);
  ReviewEncoding(station, ProfilePath(station), findings);
  ReviewEncoding(station, PacketIniPath(station), findings);
  const std::string folder = TemplateFolder(station);
  if (auto entries = platform::ListFolder(folder)) {
    for (const platform::FolderEntry& entry : *entries)
      if (!entry.is_folder && IsEditedTemplateFile(entry.name)) ReviewEncoding(station, folder + entry.name, findings);
  }
}

}  // namespace vellumix::check
