// packet.ini, searched as the 7plus lookup searches it for its PUB_DIR line.
#include <cstdint>

#include "platform/stream.h"
#include "station/host_text.h"
#include "station/packet_ini.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  platform::InputStream in = platform::InputStream::FromText(std::string(AsText(data, size)));
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) {
    std::optional<std::string> value = PublicDirLine(piece);
    if (!value) continue;
    // The value is the rest of one piece: no line feed, no NUL, and shorter.
    FUZZ_CHECK(value->find('\n') == std::string::npos);
    FUZZ_CHECK(value->find('\0') == std::string::npos);
    FUZZ_CHECK(value->size() < piece.size());
    break;
  }
  return 0;
}
