// Finding any of a few bytes in text eight or sixteen bytes at a time.
// The readers look for several bytes at once (a line end, a CR, a Ctrl-Z,
// a mark's first letter), which one library search per byte cannot do.
#ifndef VELLUMIX_PLATFORM_BYTE_SCAN_H_
#define VELLUMIX_PLATFORM_BYTE_SCAN_H_

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Sixteen bytes looked at together where the machine has SSE2 (every
// x86-64), else eight by word arithmetic. A reader builds marks of the bytes
// it looks for, exact for every byte, and takes them as bits: bit i for the
// i-th byte in memory.
#if defined(__SSE2__)
struct SseByteBlock {
  static constexpr std::size_t kSize = 16;
  using Marks = __m128i;

  static SseByteBlock Load(const char* at) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))}; }
  void Store(char* to) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes); }
  Marks Equal(unsigned char c) const { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c))); }
  // Bytes below `n` (1 to 128), read unsigned.
  Marks Below(unsigned char n) const {
    return _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(static_cast<char>(n - 1))), bytes);
  }
  static Marks Or(Marks a, Marks b) { return _mm_or_si128(a, b); }
  static Marks And(Marks a, Marks b) { return _mm_and_si128(a, b); }
  static std::uint32_t Bits(Marks m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); }

  __m128i bytes;
};
#endif

struct WordByteBlock {
  static constexpr std::size_t kSize = 8;
  // The high bit of each marked byte.
  using Marks = std::uint64_t;

  static WordByteBlock Load(const char* at) { return {InMemoryOrder(LoadWord(at))}; }
  void Store(char* to) const {
    std::uint64_t word = InMemoryOrder(bytes);
    std::memcpy(to, &word, sizeof word);
  }
  // Unlike BytesEqual, no sum carries from one byte into the next.
  Marks Equal(unsigned char c) const {
    const std::uint64_t x = bytes ^ (kEveryByte * c);
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
  }
  // Bytes below `n` (1 to 128), read unsigned: a byte below 128 plus
  // 128 - n reaches 128 only when it is at least n.
  Marks Below(unsigned char n) const {
    return ~(((bytes & kLow7) + kEveryByte * (128u - n)) | bytes) & kHigh;
  }
  static Marks Or(Marks a, Marks b) { return a | b; }
  static Marks And(Marks a, Marks b) { return a & b; }
  // Gathers the high bits into the low eight.
  static std::uint32_t Bits(Marks m) { return static_cast<std::uint32_t>(((m >> 7) * 0x0102040810204080u) >> 56); }

  std::uint64_t bytes;

 private:
  static constexpr std::uint64_t kLow7 = kEveryByte * 0x7F;
  static constexpr std::uint64_t kHigh = kEveryByte << 7;

  // The first byte in memory as the lowest of the word; its own inverse.
  static std::uint64_t InMemoryOrder(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) return word;
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, word >>= 8) swapped = (swapped << 8) | (word & 0xFF);
    return swapped;
  }
};

#if defined(__SSE2__)
using ByteBlock = SseByteBlock;
#else
using ByteBlock = WordByteBlock;
#endif

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_BYTE_SCAN_H_
