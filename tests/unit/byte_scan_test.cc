// The eight-bytes-at-a-time search must find what a byte-by-byte search
// finds, wherever the span starts and ends, and whatever stands beside the
// bytes sought (a neighbouring value, the same value with its high bit);
// the blocks looked at together must mark each byte as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_scan.h"

namespace vellumix {
namespace {

template <unsigned char... kBytes>
const char* FindByteByByte(const char* from, const char* end) {
  return std::find_if(from, end, [](char c) { return ((static_cast<unsigned char>(c) == kBytes) || ...); });
}

// Every span of `text`, searched both ways.
template <unsigned char... kBytes>
void ExpectSameInEverySpan(std::string_view text) {
  for (std::size_t start = 0; start <= text.size(); ++start) {
    for (std::size_t end = start; end <= text.size(); ++end) {
      const char* from = text.data() + start;
      const char* until = text.data() + end;
      ASSERT_EQ(platform::FindAnyOf<kBytes...>(from, until) - text.data(),
                FindByteByByte<kBytes...>(from, until) - text.data())
          << "span " << start << ".." << end << " of a text of " << text.size();
    }
  }
}

TEST(FindAnyOf, FindsWhatAByteByByteSearchFinds) {
  // Bytes one above or below those sought, and with the high bit set, are
  // where a word-wide test can mark a byte wrongly.
  const std::string texts[] = {
      "abcdefgh\x0b\x0c\x0e\x8a\x8d\x9a" "ijklmno\npqrstuv\rwx\x1a" "yz0123456789",
      std::string("\x0b\n\x0b\x0b\x0b\x0b\x0b\x0b\x0b\r\x0b\x0b\x0c\x0c\x0c\x0c\x0c\x1b\x1a\x19", 20),
      std::string(23, 'x') + "\n" + std::string(17, 'y'),
      std::string("\n\n\r\r\x1a\x1a\n\r", 8),
      "",
  };
  for (const std::string& text : texts) {
    ExpectSameInEverySpan<'\n', '\r', 0x1A>(text);
    ExpectSameInEverySpan<'\n'>(text);
  }
  const std::string nuls[] = {
      std::string("\x01\x01\x01\x00\x01\x01\x01\x01\x01\x00\x80\x01", 12),
      std::string("abcdefghijklmnop\x01\x81\xff\x00qrs", 23),
      std::string(19, 'q'),
  };
  for (const std::string& text : nuls) ExpectSameInEverySpan<'\0'>(text);
  const std::string dots = "a..b.c\xae....-/.....................,.x";
  ExpectSameInEverySpan<'.'>(dots);
  ExpectSameInEverySpan<'_', '<', 0x1A>("<html> go_text _\x1a <> <__ ^_^ <<<<<<<<<<<<<<<<<<<<____ ;=?\x5e\x3d");
}

TEST(FindBelow, FindsWhatAByteByByteSearchFinds) {
  using namespace std::string_literals;
  const std::string text = "plain text, \x7f\x80\xff\x20\x21 then\tcontrol\x1f\x00\x01 bytes and more plain text"s;
  for (std::size_t start = 0; start <= text.size(); ++start) {
    for (std::size_t end = start; end <= text.size(); ++end) {
      const char* from = text.data() + start;
      const char* until = text.data() + end;
      const char* expected =
          std::find_if(from, until, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
      ASSERT_EQ(platform::FindBelow(from, until, 0x20), expected) << start << ".." << end;
    }
  }
}

// A block's marks are exact for every byte, whatever the bytes before it
// (unlike the word tricks of FindAnyOf, where a borrow may mark a byte
// wrongly): each block kind, built on this machine or not, gives what a
// byte-by-byte look gives, its bits in memory order.
template <typename Block>
void ExpectExactMarks() {
  // Every byte value at every place of the block, beside its neighbours.
  std::string bytes;
  for (int round = 0; round < 3; ++round)
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>((c * (2 * round + 1) + round) & 0xFF);
  for (std::size_t at = 0; at + Block::kSize <= bytes.size(); ++at) {
    const Block block = Block::Load(bytes.data() + at);
    const std::uint32_t marks = Block::Bits(Block::Or(Block::Or(block.Below(0x1B), block.Equal('<')),
                                                      Block::And(block.Equal('&'), block.Below(128))));
    std::uint32_t expected = 0;
    for (std::size_t i = 0; i < Block::kSize; ++i) {
      const auto c = static_cast<unsigned char>(bytes[at + i]);
      if (c < 0x1B || c == '<' || c == '&') expected |= 1u << i;
    }
    ASSERT_EQ(marks, expected) << "block at " << at;
    char copy[Block::kSize];
    block.Store(copy);
    ASSERT_EQ(std::string_view(copy, Block::kSize), std::string_view(bytes).substr(at, Block::kSize));
  }
}

TEST(ByteBlock, MarksEveryByteExactly) {
  ExpectExactMarks<platform::WordByteBlock>();
#if defined(__SSE2__)
  ExpectExactMarks<platform::SseByteBlock>();
#endif
}

}  // namespace
}  // namespace vellumix
