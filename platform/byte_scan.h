// Finding any of a few bytes in text eight bytes at a time, in plain C++.
// The readers look for several bytes at once (a line end, a CR, a Ctrl-Z,
// a mark's first letter), which one library search per byte cannot do.
#ifndef VELLUMIX_PLATFORM_BYTE_SCAN_H_
#define VELLUMIX_PLATFORM_BYTE_SCAN_H_

#include <bit>
#include <cstdint>
#include <cstring>

namespace vellumix::platform {

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// The high bit of each byte of `word` that equals `c`. A byte above the
// first match may be marked wrongly, so only the lowest mark is exact (on a
// little-endian machine, where the lowest byte comes first).
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
  std::uint64_t x = word ^ (kEveryByte * c);
  return (x - kEveryByte) & ~x & (kEveryByte << 7);
}

// The high bit of each byte of `word` below `n` (at most 128); as with
// BytesEqual, only the lowest mark is exact.
constexpr std::uint64_t BytesBelow(std::uint64_t word, unsigned char n) {
  return (word - kEveryByte * n) & ~word & (kEveryByte << 7);
}

inline std::uint64_t LoadWord(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The first byte of [from, end) below `n` (at most 128), or end.
inline const char* FindBelow(const char* from, const char* end, unsigned char n) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - from >= 8; from += 8) {
      std::uint64_t marks = BytesBelow(LoadWord(from), n);
      if (marks != 0) return from + std::countr_zero(marks) / 8;
    }
  }
  while (from < end && static_cast<unsigned char>(*from) >= n) ++from;
  return from;
}

// The first byte of [from, end) that is one of kBytes, or end.
template <unsigned char... kBytes>
const char* FindAnyOf(const char* from, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - from >= 8) {
      for (; end - from >= 8; from += 8) {
        std::uint64_t marks = (BytesEqual(LoadWord(from), kBytes) | ...);
        if (marks != 0) return from + std::countr_zero(marks) / 8;
      }
      if (from == end) return end;
      // The last word ends at `end`: its bytes before `from` were looked
      // at and match none, so none of them is marked.
      const char* last = end - 8;
      std::uint64_t marks = (BytesEqual(LoadWord(last), kBytes) | ...);
      return marks != 0 ? last + std::countr_zero(marks) / 8 : end;
    }
  }
  for (; from < end; ++from) {
    const auto c = static_cast<unsigned char>(*from);
    const bool marked = ((c == kBytes) || ...);
    if (marked) return from;
  }
  return end;
}

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_BYTE_SCAN_H_
