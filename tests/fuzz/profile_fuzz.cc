// PERSONAL.TXT, read as the run reads it, piece by piece into the profile.
#include <cstdint>

#include "station/host_text.h"
#include "station/station_profile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  platform::InputStream in = platform::InputStream::FromText(std::string(AsText(data, size)));
  StationProfile profile;
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) ApplyProfileLine(profile, piece);
  // Each field holds what the host's buffer holds, and one line at most.
  const std::pair<const std::string*, std::size_t> fields[] = {
      {&profile.VERSION, 19}, {&profile.FIRSTNAME, 19}, {&profile.SECONDNAME, 19}, {&profile.MYCALL, 79},
      {&profile.QTH, 19},     {&profile.QRA, 9},        {&profile.WAB, 23},        {&profile.BBS, 9},
  };
  for (const auto& [field, width] : fields) {
    FUZZ_CHECK(field->size() <= width);
    FUZZ_CHECK(field->find('\n') == std::string::npos);
    FUZZ_CHECK(field->find('\0') == std::string::npos);
  }
  return 0;
}
