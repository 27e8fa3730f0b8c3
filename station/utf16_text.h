// Text saved as "Unicode" in Notepad (UTF-16 with its byte order mark),
// taken as the host's ANSI text: each character Windows-1252 has becomes
// that byte. A character it lacks cannot be sent as the operator wrote it,
// so the first one is named, with its line, and the file is not used.
#ifndef VELLUMIX_STATION_UTF16_TEXT_H_
#define VELLUMIX_STATION_UTF16_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace vellumix {

// The byte order marks: FF FE before little-endian text (what Notepad's
// "Unicode" writes), FE FF before big-endian ("Unicode big endian").
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
bool StartsWithUtf16Mark(std::string_view bytes);

// The first character of a UTF-16 text that has no Windows-1252 byte.
struct Utf16Misfit {
  int line = 1;  // counted from 1, as the operator counts lines
  // "U+0142"; "a NUL character" (which would end the text early), "half
  // a character" where a surrogate or the file's last byte stands alone.
  std::string character;
  // The character's code, where it is one ANSI lacks (0 for a NUL or half
  // a character): Rest() carries it as a mark (platform/character_marks.h),
  // so that a console shows the letter itself.
  char32_t code = 0;
  // Why the file cannot be read, for the checker: the words of
  // EndCause::kUtf16Misfit, then Rest(), which a run's end puts after them.
  std::string Why() const;
  std::string Rest() const;
};

struct Utf16Decoding {
  std::string text;  // Windows-1252; '?' in place of each misfit
  std::optional<Utf16Misfit> misfit;
};

// Decodes `bytes`, which start with either mark (the mark is not text).
Utf16Decoding DecodeUtf16(std::string_view bytes);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_UTF16_TEXT_H_
