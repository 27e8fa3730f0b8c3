// The settings file VELLUMIX.INI and the subject marks: the first part of the
// input is the addressee, the second the subject, the rest the settings.
#include <cstdint>

#include "driver/convert_decision.h"
#include "station/host_text.h"
#include "station/settings_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace vellumix::fuzz {
namespace {

constexpr std::string_view kHome = "C:\\CORVINA\\";

void ApplySettingsText(std::string_view to, std::string_view text) {
  const Station station{std::string(kHome)};
  SettingsParse parse;
  const ConverterSettings& s = parse.settings;
  platform::InputStream in = platform::InputStream::FromText(std::string(text));
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) {
    FUZZ_CHECK(piece.size() < kPieceLimit);
    if (!ApplySettingsLine(parse, station, to, piece)) break;
  }
  if (!s.template_path.empty()) FUZZ_CHECK(s.template_path.starts_with(std::string(kHome) + "template\\"));
}

// The subject marks through the real reader: the scratch home holds no
// settings file, so only the marks and the convert decision are at work.
void DecideBySubject(std::string_view to, std::string_view subject) {
  static const bool made = (MakeScratchFolder("home"), true);
  (void)made;
  const Station station{ScratchFolder() + "home/"};
  Message message;
  message.header.TO = std::string(to);
  message.header.SUBJECT = std::string(subject);
  try {
    // Without a settings file only the mark ^.htm can make a message convert.
    FUZZ_CHECK(ReadConverterSettings(station, message).triggered);
  } catch (const RunStopped&) {
  }
  FUZZ_CHECK(message.header.SUBJECT.size() <= subject.size());
}

}  // namespace
}  // namespace vellumix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  std::vector<std::string_view> parts = SplitParts(AsText(data, size), 3);
  std::string_view to = parts.size() > 1 ? parts[0] : "ALL";
  std::string_view subject = parts.size() > 2 ? parts[1] : "News ^.htm";
  DecideBySubject(to, subject);
  ApplySettingsText(to, parts.back());
  return 0;
}
