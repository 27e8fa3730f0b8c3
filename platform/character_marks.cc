#include "platform/character_marks.h"

#include <cstdio>

namespace vellumix::platform {
namespace {

// "U+" and four to six hexadecimal digits, as CodeName writes them.
constexpr std::size_t kFewestDigits = 4;
constexpr std::size_t kMostDigits = 6;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string CodeName(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

std::string CharacterMark(char32_t code) { return kMarkEnds + CodeName(code) + kMarkEnds; }

MarkAt ReadMark(std::string_view text, std::size_t at) {
  if (at + 3 > text.size() || text[at] != kMarkEnds || text.substr(at + 1, 2) != "U+") return {};
  char32_t code = 0;
  std::size_t digits = 0;
  for (std::size_t i = at + 3; i < text.size() && digits <= kMostDigits; ++i, ++digits) {
    if (text[i] == kMarkEnds) {
      if (digits < kFewestDigits) return {};
      return MarkAt{i + 1 - at, code};
    }
    const int value = HexValue(text[i]);
    if (value < 0) return {};
    code = code << 4 | static_cast<char32_t>(value);
  }
  return {};
}

std::string WithCodesAlone(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachPart(
      text, [&](std::string_view plain) { out += plain; }, [&](char32_t code) { out += CodeName(code); });
  return out;
}

bool IsShowableLetter(char32_t code) {
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code <= 0x10FFFF;
}

std::size_t ShownColumns(std::string_view text) {
  std::size_t columns = 0;
  ForEachPart(
      text, [&](std::string_view plain) { columns += plain.size(); },
      // The letter, " (", the code, ")".
      [&](char32_t code) { columns += 1 + 2 + CodeName(code).size() + 1; });
  return columns;
}

std::size_t CutOutsideMarks(std::string_view text, std::size_t at) {
  for (std::size_t start = text.find(kMarkEnds); start != std::string_view::npos && start < at;
       start = text.find(kMarkEnds, start + 1)) {
    const MarkAt found = ReadMark(text, start);
    if (found.length == 0) continue;
    if (start + found.length > at) return start;
    start += found.length - 1;
  }
  return at;
}

}  // namespace vellumix::platform
