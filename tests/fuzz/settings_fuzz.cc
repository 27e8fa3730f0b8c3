// The settings file VELLUMIX.INI and the subject marks: the first part of the
// input is the addressee, the second the subject, the rest the settings.
#include <cstdint>

#include "driver/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace vellumix::fuzz {
namespace {

constexpr std::string_view kHome = "C:\\CORVINA\\";

void ApplySettingsText(RunState& state, std::string_view text) {
  platform::InputStream in = platform::InputStream::FromText(std::string(text));
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) {
    FUZZ_CHECK(piece.size() < kPieceLimit);
    if (!ApplySettingsLine(state, piece)) break;
  }
  const ConverterSettings& s = state.Settings;
  if (s.TemplateChosen) FUZZ_CHECK(s.TemplatePath.starts_with(std::string(kHome) + "template\\"));
}

// The subject marks through the real reader: the scratch home holds no
// settings file, so only the marks and the convert decision are at work.
void ApplySubjectMarks(std::string_view to, std::string_view subject) {
  static const bool made = (MakeScratchFolder("home"), true);
  (void)made;
  RunState state;
  state.HomeDir = ScratchFolder() + "home/";
  state.Header.TO = std::string(to);
  state.Header.SUBJECT = std::string(subject);
  bool converts = true;
  try {
    ReadConverterSettings(state);
  } catch (const RunEnds&) {
    converts = false;
  }
  // Without a settings file only the mark ^.htm can make a message convert.
  if (converts) FUZZ_CHECK(state.Settings.Triggered);
  FUZZ_CHECK(state.Header.SUBJECT.size() <= subject.size());
}

}  // namespace
}  // namespace vellumix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  std::vector<std::string_view> parts = SplitParts(AsText(data, size), 3);
  std::string_view to = parts.size() > 1 ? parts[0] : "ALL";
  std::string_view subject = parts.size() > 2 ? parts[1] : "News ^.htm";
  ApplySubjectMarks(to, subject);

  RunState state;
  state.HomeDir = std::string(kHome);
  state.Header.TO = std::string(to);
  ApplySettingsText(state, parts.back());
  return 0;
}
