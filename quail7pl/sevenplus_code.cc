#include "sevenplus_code.h"

#include "platform/dos_time.h"

#include <cstdio>
#include <utility>

namespace quail7pl {
namespace {

// Bytes 62-64 of every line but the code lines.
constexpr std::string_view kLineMark = "\xB0\xB1\xB2";
constexpr unsigned char kMoreFollows = '*';   // byte 65 of header and name line
constexpr unsigned char kLastLine = 0xDB;     // byte 65 of the stop line
constexpr std::size_t kTextLength = 62;       // the text part of a line
constexpr std::size_t kMaxLongName = 60;      // room on the name line

std::array<std::uint16_t, 256> BuildCrcTable() {
  // R[m]: the remainder for bit 0x80 >> m of the byte leaving the register.
  constexpr std::uint16_t kRemainder[8] = {0x9188, 0x48C4, 0x2462, 0x1231,
                                           0x8108, 0x4084, 0x2042, 0x1021};
  std::array<std::uint16_t, 256> table{};
  for (unsigned n = 0; n < 256; ++n) {
    std::uint16_t t = 0;
    for (unsigned m = 0; m < 8; ++m) {
      if (n & (0x80u >> m)) t ^= kRemainder[m];
    }
    table[n] = t;
  }
  return table;
}

std::array<unsigned char, kCodeDigits> BuildAlphabet() {
  // Digit order is fixed by the format; every decoder relies on it.
  std::array<unsigned char, kCodeDigits> alphabet{};
  std::size_t i = 0;
  auto add_range = [&](unsigned first, unsigned last) {
    for (unsigned c = first; c <= last; ++c) alphabet[i++] = static_cast<unsigned char>(c);
  };
  add_range(0x21, 0x29);
  add_range(0x2B, 0x7E);
  add_range(0x80, 0x90);
  add_range(0x92, 0x92);
  add_range(0x94, 0xFC);
  return alphabet;
}

char UpperAscii(char c) {
  // Not std::toupper: the result must not depend on the host's locale.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCut(std::string_view text, std::size_t max_length) {
  std::string out(text.substr(0, max_length));
  for (char& c : out) c = UpperAscii(c);
  return out;
}

std::uint16_t Crc(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (char c : bytes) crc = CrcAddByte(crc, static_cast<unsigned char>(c));
  return crc;
}

// Writes `count` base-216 digits of `value`, least significant first.
void PutDigits(std::string& line, std::size_t at, std::uint32_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    line[at + i] = static_cast<char>(CodeChar(value % kCodeDigits));
    value /= kCodeDigits;
  }
}

// The line CRC runs backwards over bytes 66..0, so a decoder can check a line
// whatever its byte 66 holds.
void PutLineCrc(std::string& line) {
  std::uint16_t crc = 0;
  for (std::size_t i = 67; i-- > 0;) {
    crc = CrcAddByte(crc, static_cast<unsigned char>(line[i]));
  }
  PutDigits(line, 67, crc & 0x7FFFu, 2);
}

// Finishes a header, name or stop line: mark, kind byte, mini-CRC, line CRC.
std::string FinishTextLine(std::string text, unsigned char kind) {
  text.resize(kTextLength, ' ');
  text += kLineMark;
  text += static_cast<char>(kind);
  text += static_cast<char>(CodeChar(Crc(text) % kCodeDigits));
  text.resize(kLineLength);
  PutLineCrc(text);
  return text;
}

}  // namespace

const std::array<std::uint16_t, 256>& CrcTable() {
  static const std::array<std::uint16_t, 256> table = BuildCrcTable();
  return table;
}

std::uint16_t CrcAddByte(std::uint16_t crc, unsigned char byte) {
  return static_cast<std::uint16_t>(CrcTable()[crc >> 8] ^ (((crc & 0xFFu) << 8) | byte));
}

unsigned char CodeChar(unsigned digit) {
  static const std::array<unsigned char, kCodeDigits> alphabet = BuildAlphabet();
  return alphabet[digit % kCodeDigits];
}

std::string DosName83(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return UpperCut(name, 8);
  std::string out = UpperCut(name.substr(0, dot), 8);
  const std::string_view extension = name.substr(dot + 1);
  if (!extension.empty()) {
    out += '.';
    out += UpperCut(extension, 3);
  }
  return out;
}

std::string StopLineStem(std::string_view name) {
  return UpperCut(name.substr(0, name.find('.')), 8);
}

std::uint32_t PackDosTime(const std::tm& local) {
  return vellumix::platform::PackDosTime(vellumix::platform::WallClock{
      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

std::string HeaderLine(std::string_view name, std::size_t file_size,
                       std::size_t code_lines) {
  const std::string dos_name = DosName83(name);
  char text[kTextLength + 1];
  const int n = std::snprintf(text, sizeof text,
                              " go_7+. %03d of %03d %-12s %07ld %04X %03X (7PLUS v2.2) ", 1,
                              1, dos_name.c_str(), static_cast<long>(file_size),
                              static_cast<unsigned>(code_lines * 64),
                              static_cast<unsigned>(code_lines));
  // Only a caller that broke the one-part limit can make the text overflow;
  // snprintf has cut it, and resize keeps the line's layout regardless.
  std::string line(text, n > 0 && static_cast<std::size_t>(n) < sizeof text
                             ? static_cast<std::size_t>(n) : kTextLength);
  return FinishTextLine(std::move(line), kMoreFollows);
}

std::string NameLine(std::string_view name) {
  std::string text(kTextLength, '/');
  const std::string_view shown = name.substr(0, kMaxLongName);
  text.replace(1, shown.size(), shown);
  return FinishTextLine(std::move(text), kMoreFollows);
}

std::string CodeLine(std::span<const unsigned char, kBytesPerCodeLine> bytes,
                     unsigned line_number) {
  std::string line(kLineLength, '\0');
  std::size_t at = 0;
  // Each group of 31 bytes is 248 bits: eight numbers of 31 bits, read from
  // the top bit of the first byte down.
  for (std::size_t group = 0; group < 2; ++group) {
    std::uint64_t bits = 0;
    unsigned held = 0;
    for (std::size_t i = 0; i < 31; ++i) {
      bits = (bits << 8) | bytes[group * 31 + i];
      held += 8;
      if (held >= 31) {
        held -= 31;
        PutDigits(line, at, static_cast<std::uint32_t>((bits >> held) & 0x7FFFFFFFu), 4);
        at += 4;
        bits &= (std::uint64_t{1} << held) - 1;
      }
    }
  }
  const std::uint16_t crc14 = Crc(std::string_view(line).substr(0, 64)) & 0x3FFFu;
  PutDigits(line, 64, ((line_number & 0x1FFu) << 14) | crc14, 3);
  PutLineCrc(line);
  return line;
}

std::string StopLine(std::string_view name, std::uint32_t dos_time) {
  const std::string stem = StopLineStem(name);
  char text[kTextLength + 1];
  const int n = std::snprintf(text, sizeof text, " stop_7+. (%s.7PL) [%lX]", stem.c_str(),
                              static_cast<unsigned long>(dos_time));
  // A stem of at most 8 and a time of at most 8 hex digits fill 35 bytes.
  std::string line(text, n > 0 && static_cast<std::size_t>(n) < sizeof text
                             ? static_cast<std::size_t>(n) : kTextLength);
  return FinishTextLine(std::move(line), kLastLine);
}

std::vector<std::string> EncodeSevenPlus(std::span<const unsigned char> bytes,
                                         std::string_view name,
                                         std::uint32_t dos_time) {
  if (bytes.empty() || bytes.size() > kMaxFileSize) return {};
  const std::size_t code_lines = (bytes.size() + kBytesPerCodeLine - 1) / kBytesPerCodeLine;
  std::vector<std::string> lines;
  lines.reserve(code_lines + 3);
  lines.push_back(HeaderLine(name, bytes.size(), code_lines));
  lines.push_back(NameLine(name));
  for (std::size_t i = 0; i < code_lines; ++i) {
    std::array<unsigned char, kBytesPerCodeLine> chunk{};  // last one zero-padded
    const std::span<const unsigned char> rest = bytes.subspan(i * kBytesPerCodeLine);
    const std::size_t take = rest.size() < kBytesPerCodeLine ? rest.size() : kBytesPerCodeLine;
    for (std::size_t j = 0; j < take; ++j) chunk[j] = rest[j];
    lines.push_back(CodeLine(chunk, static_cast<unsigned>(i)));
  }
  lines.push_back(StopLine(name, dos_time));
  return lines;
}

}  // namespace quail7pl
