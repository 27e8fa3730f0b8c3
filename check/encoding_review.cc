// The files the operator edits in Notepad, saved as UTF-8 where the run
// reads the host's ANSI (Windows-1252).
#include "check/review.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "station/host_text.h"

namespace vellumix::check {
namespace {

// Long enough that a template's line is seen whole.
constexpr std::size_t kLineLimit = 4096;

void ReviewEncoding(const Station& station, const std::string& path, Findings& findings) {
  platform::InputStream in = platform::InputStream::Open(path);
  if (!in.is_open()) return;
  const std::string file = ShownPath(station, path);
  bool first = true;
  for (const NumberedPiece& piece : ReadNumberedPieces(in, kLineLimit)) {
    std::string_view text = piece.text;
    if (first && text.starts_with(kUtf8ByteOrderMark)) {
      findings.Note(file, 1,
                    "starts with a UTF-8 byte order mark: Vellumix passes it over; the file is read as ANSI "
                    "(Windows-1252), so save it as ANSI");
      text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    first = false;
    if (FindUtf8Sequence(text)) {
      findings.Attention(file, piece.line,
                         "holds UTF-8 text: each letter outside ASCII is written as two or more bytes, which "
                         "pages marked ISO-8859-1 show garbled and which name no file; save the file as ANSI "
                         "(Windows-1252)");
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
  const std::string folder = TemplateFolder(station);
  if (auto entries = platform::ListFolder(folder)) {
    for (const platform::FolderEntry& entry : *entries)
      if (!entry.is_folder && IsEditedTemplateFile(entry.name)) ReviewEncoding(station, folder + entry.name, findings);
  }
}

}  // namespace vellumix::check
