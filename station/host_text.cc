#include "station/host_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/byte_scan.h"

namespace vellumix {
namespace {

// Seconds from 1 January 1970 to 1 January 1980.
constexpr std::int64_t kDosEpochOffset = 315532800;

// White space as the C library's word scanning sees it.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

const std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view lower_part) {
  if (text.size() < lower_part.size()) return false;
  // The anchor is looked for with the library's fast search; each place it
  // occurs is then checked.
  const std::size_t anchor = CaseFreeAnchor(lower_part);
  const std::size_t last_start = text.size() - lower_part.size();
  if (anchor == lower_part.size()) {
    for (std::size_t i = 0; i <= last_start; ++i)
      if (StartsWithIgnoringCase(text.substr(i), lower_part)) return true;
    return false;
  }
  for (std::size_t at = text.find(lower_part[anchor], anchor); at != std::string_view::npos && at - anchor <= last_start;
       at = text.find(lower_part[anchor], at + 1)) {
    if (StartsWithIgnoringCase(text.substr(at - anchor), lower_part)) return true;
  }
  return false;
}

std::string_view UpToNul(std::string_view text) {
  const char* nul = platform::FindAnyOf<'\0'>(text.data(), text.data() + text.size());
  return text.substr(0, static_cast<std::size_t>(nul - text.data()));
}

namespace {

// FoldAscii on each byte of a word at once: 0x20 is added to the bytes from
// A to Z, found by adding to their low seven bits what carries into the
// high bit from 'A' on and from past 'Z' on; bytes above 127 stay.
constexpr std::uint64_t FoldWord(std::uint64_t word) {
  constexpr std::uint64_t kHighBits = platform::kEveryByte << 7;
  std::uint64_t low = word & ~kHighBits;
  std::uint64_t from_a = low + platform::kEveryByte * (0x80 - 'A');
  std::uint64_t past_z = low + platform::kEveryByte * (0x80 - 'Z' - 1);
  std::uint64_t upper = from_a & ~past_z & ~word & kHighBits;
  return word | (upper >> 2);
}
static_assert(FoldWord(0x5A41'5B40'7A61'DAC1u) == 0x7A61'5B40'7A61'DAC1u);

}  // namespace

void LowerAsciiUpToNul(std::string& text) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  if (std::endian::native == std::endian::little && text.size() >= kWord) {
    // Word by word; the last word ends with the text, over bytes already
    // folded (folding twice changes nothing) and found to be no NUL.
    for (std::size_t i = 0;; i = std::min(i + kWord, text.size() - kWord)) {
      std::uint64_t word = platform::LoadWord(text.data() + i);
      std::uint64_t nul = platform::BytesEqual(word, '\0');
      word = FoldWord(word);
      std::memcpy(text.data() + i, &word, sizeof word);
      if (nul != 0) {
        text.resize(i + static_cast<std::size_t>(std::countr_zero(nul)) / 8);
        return;
      }
      if (i == text.size() - kWord) return;
    }
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') {
      text.resize(i);
      return;
    }
    text[i] = platform::FoldAscii(text[i]);
  }
}

HostTextFile OpenHostText(std::string_view path) {
  HostTextFile file;
  file.stream = platform::InputStream::Open(path);
  if (!file.stream.is_open()) return file;
  // The marks' first bytes differ: one byte tells which can follow. A
  // stream with no mark is read again from its start, as before any mark.
  auto byte = [](std::string_view mark, std::size_t i) { return static_cast<unsigned char>(mark[i]); };
  const int first = file.stream.Get();
  if (first == byte(kUtf8ByteOrderMark, 0)) {
    if (file.stream.Get() == byte(kUtf8ByteOrderMark, 1) && file.stream.Get() == byte(kUtf8ByteOrderMark, 2))
      return file;
    file.stream.Rewind();
    return file;
  }
  const bool utf16 = (first == byte(kUtf16LittleEndianMark, 0) && file.stream.Get() == byte(kUtf16LittleEndianMark, 1)) ||
                     (first == byte(kUtf16BigEndianMark, 0) && file.stream.Get() == byte(kUtf16BigEndianMark, 1));
  if (!utf16) {
    file.stream.Rewind();
    return file;
  }
  // Read as bytes: text mode would take a CR, LF or Ctrl-Z byte inside a
  // character for one of its own.
  platform::InputStream bytes = platform::InputStream::Open(path, platform::Mode::kBinary);
  std::string text;
  for (std::string_view ahead = bytes.Buffered(); !ahead.empty(); ahead = bytes.Buffered()) {
    text.append(ahead);
    bytes.Skip(ahead.size());
  }
  file.utf16 = true;
  if (!bytes.is_open() || bytes.Failed() || !StartsWithUtf16Mark(text)) {
    file.stream = std::move(bytes);
    return file;
  }
  Utf16Decoding decoded = DecodeUtf16(text);
  file.stream = platform::InputStream::FromText(std::move(decoded.text));
  file.misfit = std::move(decoded.misfit);
  return file;
}

std::optional<std::size_t> FindUtf8Sequence(std::string_view line) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(line[i]); };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char lead = byte(i);
    std::size_t continuations = lead >= 0xC2 && lead <= 0xDF   ? 1
                                : lead >= 0xE0 && lead <= 0xEF ? 2
                                : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                               : 0;
    if (continuations == 0 || i + continuations >= line.size()) continue;
    bool all = true;
    for (std::size_t k = 1; k <= continuations; ++k) all = all && byte(i + k) >= 0x80 && byte(i + k) <= 0xBF;
    if (all) return i;
  }
  return std::nullopt;
}

std::vector<std::string_view> Words(std::string_view line, std::size_t most) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size() && words.size() < most) {
    while (i < line.size() && IsWhiteSpace(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsWhiteSpace(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::optional<KeyValue> SplitKeyValue(std::string_view piece) {
  piece = UpToNul(piece);
  std::size_t key_end = piece.find_first_of("= ");
  if (key_end == 0 || piece.empty()) return std::nullopt;
  KeyValue split;
  split.key = piece.substr(0, key_end);
  if (key_end != std::string_view::npos) {
    std::size_t value_start = piece.find_first_not_of("= ", key_end);
    if (value_start != std::string_view::npos) {
      split.value = piece.substr(value_start);
      split.value = split.value.substr(0, split.value.find('\n'));
    }
  }
  return split;
}

CalendarTime BreakDownClock(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from a day count (Howard Hinnant's algorithm).
  std::int64_t z = days + 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

  CalendarTime t;
  t.year = static_cast<int>(year);
  t.month = static_cast<int>(month - 1);
  t.day = static_cast<int>(day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

int YearOfCentury(int year) {
  int since_1900 = year - 1900;
  return since_1900 > 99 ? since_1900 - 100 : since_1900;
}

std::int32_t NameClockAt(std::int64_t clock_reading) {
  // The host's long is 32 bits: a reading past 2048 wraps as it would.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(clock_reading - kDosEpochOffset));
}

}  // namespace vellumix
