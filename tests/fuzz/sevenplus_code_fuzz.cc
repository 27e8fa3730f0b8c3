// The 7plus encoder: the first four bytes are the DOS time, the next one the
// length of the file name that follows, the rest the file.
#include <cstdint>
#include <cstring>

#include "sevenplus_code.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kLineMark = "\xB0\xB1\xB2";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quail7pl;
  if (size < 5) return 0;
  std::uint32_t dos_time;
  std::memcpy(&dos_time, data, sizeof dos_time);
  std::size_t name_length = std::min<std::size_t>(data[4], size - 5);
  std::string_view name(reinterpret_cast<const char*>(data + 5), name_length);
  std::span<const unsigned char> bytes(data + 5 + name_length, size - 5 - name_length);

  std::vector<std::string> lines = EncodeSevenPlus(bytes, name, dos_time);
  if (bytes.empty() || bytes.size() > kMaxFileSize) {
    FUZZ_CHECK(lines.empty());
    return 0;
  }
  std::size_t code_lines = (bytes.size() + kBytesPerCodeLine - 1) / kBytesPerCodeLine;
  FUZZ_CHECK(lines.size() == code_lines + 3);
  for (const std::string& line : lines) FUZZ_CHECK(line.size() == kLineLength);
  // The fixed text of the header and stop lines, and their marks.
  FUZZ_CHECK(lines.front().starts_with(" go_7+. 001 of 001 "));
  FUZZ_CHECK(lines.back().starts_with(" stop_7+. ("));
  for (const std::string* line : {&lines[0], &lines[1], &lines.back()})
    FUZZ_CHECK(line->substr(62, 3) == kLineMark);
  FUZZ_CHECK(lines[0][65] == '*' && lines[1][65] == '*');
  FUZZ_CHECK(static_cast<unsigned char>(lines.back()[65]) == 0xDB);
  // Code lines hold code characters only.
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    for (char c : lines[i]) {
      unsigned char u = static_cast<unsigned char>(c);
      FUZZ_CHECK(u >= 0x21 && u <= 0xFC && u != 0x2A && u != 0x91 && u != 0x93 && u != 0x7F);
    }
  }
  return 0;
}
