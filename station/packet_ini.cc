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

std::optional<std::string> ReadPublicDir(const Station& station, std::optional<Utf16Misfit>* misfit, int* line) {
  HostTextFile text = OpenHostText(PacketIniPath(station));
  platform::InputStream& ini = text.stream;
  if (!ini.is_open()) return std::nullopt;
  if (text.misfit) {
    if (misfit != nullptr) *misfit = text.misfit;
    return std::nullopt;
  }
  std::string piece;
  int at = 1;
  while (ini.ReadPiece(piece, kPieceLimit)) {
    if (std::optional<std::string> value = PublicDirLine(piece)) {
      if (line != nullptr) *line = at;
      return *value + "\\";
    }
    if (!piece.empty() && piece.back() == '\n') ++at;
  }
  if (ini.Failed()) return std::nullopt;
  return std::string();
}

}  // namespace vellumix
