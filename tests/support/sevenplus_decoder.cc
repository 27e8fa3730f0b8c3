/*
 * Turns a one-part 7plus text back into its bytes and names, checking as it goes. DecodeSevenPlus
 * splits the text into views, finds the header line, and takes from it the size and line count by
 * which the later lines are located and checked. The name line, the code lines and the stop line
 * follow in that order, with DecodeCodeLine adding 62 bytes per code line. The checks rest on one
 * CRC step, CrcAdd, and on SevenPlusDigit, through which Number reads base-216 values. The first
 * failed check ends the decoding with a message in `error`.
 */
#include "tests/support/sevenplus_decoder.h"

#include <array>
#include <charconv>
#include <vector>

namespace vellumix::testing {
namespace {

constexpr std::size_t kLineLength = 69;
constexpr std::size_t kCodeBytesPerLine = 62;
constexpr std::size_t kGroupBytes = 31;

// Built once, on the first call. Since the CRC is linear, an entry is the XOR of the remainders of
// the bits set in its index, highest bit first: entry 3 is 0x2042 ^ 0x1021 = 0x3063.
const std::array<std::uint16_t, 256>& CrcTable() {
  static const std::array<std::uint16_t, 256> table = [] {
    constexpr std::uint16_t kRemainders[8] = {0x9188, 0x48C4, 0x2462, 0x1231,
                                              0x8108, 0x4084, 0x2042, 0x1021};
    std::array<std::uint16_t, 256> t{};
    for (unsigned n = 0; n < 256; ++n) {
      std::uint16_t value = 0;
      for (unsigned m = 0; m < 8; ++m)
        if (n & (0x80u >> m)) value ^= kRemainders[m];
      t[n] = value;
    }
    return t;
  }();
  return table;
}

std::uint16_t CrcAdd(std::uint16_t crc, unsigned char byte) {
  // The new byte enters at the low end, so from a CRC of 0 the first two bytes are merely shifted
  // in: "AB" gives 0x4142.
  return static_cast<std::uint16_t>(CrcTable()[crc >> 8] ^ (((crc & 0xFFu) << 8) | byte));
}

int Digit(unsigned char c) { return SevenPlusDigit(c); }

// `count` base-216 digits from `at`, least significant first; -1 when one
// is no code character.
std::int64_t Number(std::string_view line, std::size_t at, std::size_t count) {
  // The caller must make sure that `at + count` lies within the line, as the indexing is
  // unchecked. Going from the last digit down makes the first the least significant: digits 1, 2
  // give 2 * 216 + 1 = 433.
  std::int64_t value = 0;
  for (std::size_t i = count; i-- > 0;) {
    int d = Digit(static_cast<unsigned char>(line[at + i]));
    if (d < 0) return -1;
    value = value * 216 + d;
  }
  return value;
}

bool LineCrcHolds(std::string_view line) {
  std::uint16_t crc = 0;
  // Runs backwards, from byte 66 to byte 0, unlike SevenPlusCrc. The line must already be known to
  // have 69 bytes.
  for (std::size_t i = 67; i-- > 0;) crc = CrcAdd(crc, static_cast<unsigned char>(line[i]));
  // Two digits hold 216 * 216 = 46656 values, too few for 16 bits, so 15 are compared. The -1 for
  // a bad digit never equals the masked CRC.
  return Number(line, 67, 2) == (crc & 0x7FFF);
}

bool TailHolds(std::string_view line, unsigned char kind) { return SevenPlusLineTailError(line, kind).empty(); }

// Hexadecimal in the header and stop line is written in capitals.
bool HasLowerCaseHex(std::string_view text) { return text.find_first_of("abcdef") != std::string_view::npos; }

// Every line ends with CR LF, and the text starts at the header line and
// ends after the stop line.
bool IsCodeAlone(std::string_view text, std::size_t lines) {
  if (!text.starts_with(" go_7+. ") || !text.ends_with("\r\n")) return false;
  std::size_t line_feeds = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (i == 0 || text[i - 1] != '\r') return false;
    ++line_feeds;
  }
  // Text before the header or after the stop line fails here or at the first test, as it adds line
  // feeds or moves the start.
  return line_feeds == lines;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value, int base) {
  // Fields are padded on the left, so leading blanks are skipped; a trailing blank, an empty field
  // or an overflow gives false.
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  text = text.substr(start);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// Starts from a fresh result, so fields filled before the failure are not handed out.
DecodedSevenPlus Fail(std::string why) {
  DecodedSevenPlus d;
  d.error = std::move(why);
  return d;
}

// The views point into `text` and last no longer than it does. A final line feed adds no empty
// line after it.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The 62 bytes of a code line, or an error.
bool DecodeCodeLine(std::string_view line, unsigned index, std::string& bytes, std::string& error) {
  // Three digits carry the line's index above the low 14 bits of its data CRC: index 5 with CRC
  // bits 0x0123 is 5 * 16384 + 291 = 82211.
  std::int64_t tail = Number(line, 64, 3);
  if (tail < 0) {
    error = "code line " + std::to_string(index) + ": not code";
    return false;
  }
  if (static_cast<std::uint64_t>(tail) >> 14 != index) {
    error = "code line " + std::to_string(index) + ": numbered " + std::to_string(tail >> 14);
    return false;
  }
  if ((tail & 0x3FFF) != (SevenPlusCrc(line.substr(0, 64)) & 0x3FFF)) {
    error = "code line " + std::to_string(index) + ": data CRC";
    return false;
  }
  for (std::size_t group = 0; group < 2; ++group) {
    // Eight numbers of 31 bits make 248 bits, exactly 31 bytes, so 32 characters carry one group.
    std::array<unsigned char, kGroupBytes> out{};
    std::size_t bit = 0;
    for (std::size_t n = 0; n < 8; ++n) {
      std::int64_t value = Number(line, group * 32 + n * 4, 4);
      // Four digits reach 216^4 - 1 = 2176782335, beyond the 31 bits a number may fill.
      if (value < 0 || value >= (std::int64_t{1} << 31)) {
        error = "code line " + std::to_string(index) + ": number out of range";
        return false;
      }
      // Bits are packed highest first without gaps: the second number starts at bit 31, the lowest
      // bit of out[3].
      for (int b = 30; b >= 0; --b, ++bit)
        if ((value >> b) & 1) out[bit / 8] |= static_cast<unsigned char>(0x80u >> (bit % 8));
    }
    bytes.append(reinterpret_cast<const char*>(out.data()), out.size());
  }
  return true;
}

}  // namespace

// The ranges join without a gap in value: 0-8, 9-92, 93-109, 110 and 111-215. Bytes between them,
// such as '*' (0x2A) and 0x7F, are no digits.
int SevenPlusDigit(unsigned char c) {
  if (c >= 0x21 && c <= 0x29) return c - 0x21;
  if (c >= 0x2B && c <= 0x7E) return c - 0x2B + 9;
  if (c >= 0x80 && c <= 0x90) return c - 0x80 + 93;
  if (c == 0x92) return 110;
  if (c >= 0x94 && c <= 0xFC) return c - 0x94 + 111;
  return -1;
}

std::string SevenPlusLineTailError(std::string_view line, unsigned char kind) {
  // Must come first, since the checks below index up to byte 68.
  if (line.size() != kLineLength) return "line of " + std::to_string(line.size()) + " bytes";
  if (line.substr(62, 3) != "\xB0\xB1\xB2") return "marks";
  if (static_cast<unsigned char>(line[65]) != kind) return "kind byte";
  const int mini = Digit(static_cast<unsigned char>(line[66]));
  // The mini-CRC covers bytes 0 to 65, kind byte included, and is reduced modulo 216 to fit one
  // digit.
  if (mini < 0 || SevenPlusCrc(line.substr(0, 66)) % 216 != static_cast<unsigned>(mini)) return "mini-CRC";
  if (!LineCrcHolds(line)) return "line CRC";
  return "";
}

std::uint16_t SevenPlusCrc(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (char c : bytes) crc = CrcAdd(crc, static_cast<unsigned char>(c));
  return crc;
}

DecodedSevenPlus DecodeSevenPlus(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  std::size_t at = 0;
  while (at < lines.size() && !lines[at].starts_with(" go_7+. ")) ++at;
  if (at == lines.size()) return Fail("no header line");
  const std::size_t available = lines.size() - at;

  std::string_view header = lines[at];
  if (header.size() != kLineLength) return Fail("header length " + std::to_string(header.size()));
  if (!LineCrcHolds(header)) return Fail("header line CRC");
  if (!TailHolds(header, '*')) return Fail("header tail");
  if (header.substr(8, 3) != "001" || header.substr(11, 4) != " of " || header.substr(15, 3) != "001")
    return Fail("not part 1 of 1");
  if (header.substr(48, 14) != " (7PLUS v2.2) ") return Fail("header version text");
  if (header[18] != ' ' || header[31] != ' ' || header[39] != ' ' || header[44] != ' ')
    return Fail("header field blanks");
  // ParseNumber takes hexadecimal digits in either case, so capitals need this check of their own.
  if (HasLowerCaseHex(header.substr(40, 8))) return Fail("lower-case hex in header");
  DecodedSevenPlus d;
  std::string_view name_field = header.substr(19, 12);
  // For an all-blank field the search gives npos, and npos + 1 wraps to 0, leaving an empty name.
  d.header_name = std::string(name_field.substr(0, name_field.find_last_not_of(' ') + 1));
  std::size_t size = 0;
  unsigned bytes64 = 0;
  unsigned code_lines = 0;
  if (!ParseNumber(header.substr(32, 7), size, 10) || !ParseNumber(header.substr(40, 4), bytes64, 16) ||
      !ParseNumber(header.substr(45, 3), code_lines, 16))
    return Fail("header numbers");
  // The byte count has four hexadecimal digits, so this also limits the code to 1023 lines.
  if (bytes64 != code_lines * 64) return Fail("header line count and byte count disagree");
  // The last line must hold at least one byte of the file: 100 bytes need 2 lines, and 3 are
  // refused because 162 <= 186. Adding 62 to the size, not subtracting it from the total, avoids
  // wrapping below zero when there are no lines.
  if (size > code_lines * kCodeBytesPerLine || size + kCodeBytesPerLine <= code_lines * kCodeBytesPerLine)
    return Fail("size does not fit the line count");
  // The three others are the header, name and stop lines; the indexing below relies on this.
  if (available < code_lines + 3) return Fail("code ends early");

  std::string_view name_line = lines[at + 1];
  if (name_line.size() != kLineLength || !LineCrcHolds(name_line) || !TailHolds(name_line, '*'))
    return Fail("name line");
  if (name_line[0] != '/') return Fail("name line start");
  const std::size_t name_end = name_line.find('/', 1);
  // A missing second slash gives npos, which fails here too.
  if (name_end > 61) return Fail("name line end");
  // Slashes must fill the line up to byte 61; the marks start at 62.
  if (name_line.find_first_not_of('/', name_end) < 62) return Fail("name line fill");
  d.name = std::string(name_line.substr(1, name_end - 1));

  std::string bytes;
  for (unsigned i = 0; i < code_lines; ++i) {
    std::string_view line = lines[at + 2 + i];
    if (line.size() != kLineLength) return Fail("code line " + std::to_string(i) + " length");
    // The data CRC leaves out the three digits holding the index and that CRC; this one covers
    // them too.
    if (!LineCrcHolds(line)) return Fail("code line " + std::to_string(i) + " line CRC");
    std::string error;
    if (!DecodeCodeLine(line, i, bytes, error)) return Fail(error);
  }
  // The size check above keeps `size` within `bytes`; what lies beyond it is the last line's fill.
  if (bytes.find_first_not_of('\0', size) != std::string::npos) return Fail("padding not zero");
  d.bytes = bytes.substr(0, size);

  std::string_view stop = lines[at + 2 + code_lines];
  if (stop.size() != kLineLength || !LineCrcHolds(stop) || !TailHolds(stop, 0xDB)) return Fail("stop line");
  constexpr std::string_view kStopStart = " stop_7+. (";
  if (!stop.starts_with(kStopStart)) return Fail("stop line text");
  std::string_view rest = stop.substr(kStopStart.size(), 62 - kStopStart.size());
  // This text is 7 characters long, hence the `close + 7` where the time's digits begin.
  std::size_t close = rest.find(".7PL) [");
  std::size_t bracket_end = rest.find(']');
  if (close == std::string_view::npos || bracket_end == std::string_view::npos || bracket_end < close + 7)
    return Fail("stop line text");
  d.stop_stem = std::string(rest.substr(0, close));
  if (HasLowerCaseHex(rest.substr(close + 7, bracket_end - close - 7))) return Fail("lower-case hex in stop line");
  if (!ParseNumber(rest.substr(close + 7, bracket_end - close - 7), d.dos_time, 16)) return Fail("stop line time");
  if (rest.find_first_not_of(' ', bracket_end + 1) != std::string_view::npos) return Fail("stop line padding");
  d.code_alone = IsCodeAlone(text, code_lines + 3);
  return d;
}

}  // namespace vellumix::testing
