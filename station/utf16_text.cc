/*
 * Turns UTF-16 bytes into Windows-1252 text and notes the first character that has no byte there.
 * DecodeUtf16 takes the byte order from the mark, sorts out surrogates and NULs, and looks up the
 * rest with Windows1252Byte. It goes on after a misfit, and Utf16Misfit puts the first one into
 * words.
 */
#include "station/utf16_text.h"

#include <array>
#include <cstdint>

#include "platform/character_marks.h"
#include "station/outcome.h"

namespace vellumix {
namespace {

// Windows-1252 from 0x80 to 0x9F; its other bytes are the characters of the
// same number. The five bytes it leaves undefined stand for the C1 control
// of their number, as Windows converts them both ways.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<char> Windows1252Byte(char16_t character) {
  // 0x80 to 0x9F must go through the table: 0x20AC is its first entry and gives byte 0x80, while
  // character 0x0080 is not in it and has no byte.
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<char>(character);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == character) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool StartsWithUtf16Mark(std::string_view bytes) {
  return bytes.starts_with(kUtf16LittleEndianMark) || bytes.starts_with(kUtf16BigEndianMark);
}

std::string Utf16Misfit::Why() const { return std::string(CauseWords(EndCause::kUtf16Misfit)) + Rest(); }

std::string Utf16Misfit::Rest() const {
  const std::string shown = code != 0 ? platform::CharacterMark(code) : character;
  return ", it holds " + shown + ", which ANSI (Windows-1252) has no byte for, so the file is not used";
}

Utf16Decoding DecodeUtf16(std::string_view bytes) {
  const bool big_endian = bytes.starts_with(kUtf16BigEndianMark);
  // Both marks are two bytes long; the bytes must start with one, as StartsWithUtf16Mark tells.
  bytes.remove_prefix(2);
  Utf16Decoding decoded;
  decoded.text.reserve(bytes.size() / 2);
  int line = 1;
  auto misfit = [&](std::string character, char32_t code = 0) {
    decoded.text.push_back('?');
    if (!decoded.misfit) decoded.misfit = Utf16Misfit{line, std::move(character), code};
  };
  auto unit_at = [&](std::size_t i) {
    // Unsigned, so that a byte from 0x80 up does not turn negative and spoil the other half of the
    // unit.
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = unit_at(i);
    // The size test keeps the look at the next unit inside the bytes.
    if (IsHighSurrogate(unit) && i + 3 < bytes.size() && IsLowSurrogate(unit_at(i + 2))) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const char32_t pair = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (unit_at(i + 2) - 0xDC00);
      misfit(platform::CodeName(pair), pair);
      // Passes the low half, which would otherwise be reported as half a character.
      i += 2;
      continue;
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      misfit("half a character");
      continue;
    }
    // Comes before the lookup, which would accept 0 as a plain byte.
    if (unit == 0) {
      misfit("a NUL character");
      continue;
    }
    std::optional<char> byte = Windows1252Byte(unit);
    if (!byte) {
      misfit(platform::CodeName(unit), unit);
      continue;
    }
    decoded.text.push_back(*byte);
    if (*byte == '\n') ++line;
  }
  // An odd byte count leaves i on the last byte.
  if (i < bytes.size()) misfit("half a character");
  return decoded;
}

}  // namespace vellumix
