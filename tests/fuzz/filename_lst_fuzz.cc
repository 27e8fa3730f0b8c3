// FILENAME.LST, searched for the line of a published file: the first part of
// the input is the file's name, the rest the list.
#include <cstdint>

#include "platform/host_names.h"
#include "station/host_text.h"
#include "sevenplus/file_lookup.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  std::vector<std::string_view> parts = SplitParts(AsText(data, size), 2);
  std::string name = parts.size() > 1 ? platform::UpperAscii(parts[0]) : "CLUBLOGS.ZIP";
  platform::InputStream in = platform::InputStream::FromText(std::string(parts.back()));
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) {
    std::optional<std::string> description = ListedDescription(piece, name);
    if (!description) continue;
    // Only a line that names the file is taken, and only the rest of it.
    FUZZ_CHECK(Contains(platform::UpperAscii(piece), name));
    FUZZ_CHECK(description->find('\n') == std::string::npos);
    FUZZ_CHECK(description->find('\0') == std::string::npos);
    FUZZ_CHECK(description->size() + name.size() <= piece.size());
    break;
  }
  return 0;
}
