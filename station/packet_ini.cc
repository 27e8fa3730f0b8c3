#include "station/packet_ini.h"

#include "platform/stream.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

constexpr std::string_view kPublicDirKey = "PUB_DIR";

}  // namespace

std::optional<std::string> PublicDirLine(std::string_view piece) {
  std::optional<KeyValue> line = SplitKeyValue(piece);
  if (!line || line->key != kPublicDirKey) return std::nullopt;
  return std::string(line->value);
}

std::optional<std::string> ReadPublicDir(const Station& station) {
  platform::InputStream ini = platform::InputStream::Open(PacketIniPath(station));
  if (!ini.is_open()) return std::nullopt;
  std::string piece;
  while (ini.ReadPiece(piece, kPieceLimit)) {
    if (std::optional<std::string> value = PublicDirLine(piece)) return *value + "\\";
  }
  if (ini.Failed()) return std::nullopt;
  return std::string();
}

}  // namespace vellumix
