#include "page/text_rendering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/byte_scan.h"

namespace vellumix {
namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// What each byte becomes in the page: the markup characters escaped, NUL
// dropped, every other byte itself. Each entry is padded to eight bytes, so
// that a byte's output is one copy of a fixed size. A line feed, a CR and a
// Ctrl-Z, which the text mode of the streams may change, have kStop.
constexpr unsigned char kStop = 0xFF;
struct ByteOutput {
  std::array<std::array<char, 8>, 256> bytes{};
  std::array<unsigned char, 256> length{};
};

constexpr ByteOutput MakeByteOutput() {
  ByteOutput table;
  for (int c = 0; c < 256; ++c) {
    table.bytes[c][0] = static_cast<char>(c);
    table.length[c] = 1;
  }
  auto set = [&table](unsigned char c, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) table.bytes[c][i] = text[i];
    table.length[c] = static_cast<unsigned char>(text.size());
  };
  set('<', "&lt;");
  set('>', "&gt;");
  set('&', "&amp;");
  set('\0', "");
  table.length['\n'] = table.length['\r'] = table.length[kCtrlZ] = kStop;
  return table;
}

constexpr ByteOutput kByteOutput = MakeByteOutput();
constexpr std::size_t kCopySize = sizeof kByteOutput.bytes[0];

// The bytes a block search stops at: every byte that is not itself in the
// page. Other control bytes stop it too (one compare finds them all); the
// table gives them as they stand.
constexpr unsigned char kBelowStops = kCtrlZ + 1;
static_assert('\0' < kBelowStops && '\n' < kBelowStops && '\r' < kBelowStops);

bool StopsSearch(unsigned char c) { return c < kBelowStops || c == '<' || c == '>' || c == '&'; }

// Markup the rendering writes, its line ends as the page's stream writes
// them, padded so that it is one copy of a fixed size.
struct Markup {
  static constexpr std::size_t kMost = 32;
  std::array<char, kMost> bytes{};
  std::size_t size = 0;

  Markup(std::initializer_list<std::string_view> parts, std::string_view line_end) {
    for (std::string_view part : parts) {
      std::string_view text = part == "\n" ? line_end : part;
      std::memcpy(bytes.data() + size, text.data(), text.size());
      size += text.size();
    }
  }
  char* CopyTo(char* to) const {
    std::memcpy(to, bytes.data(), kMost);
    return to + size;
  }
};

using Block = platform::ByteBlock;

// The most the rendering of one byte writes: the markup that opens a line
// and a line feed's markup (or an escape, or a block copied whole).
constexpr std::size_t kMostPerByte = 2 * Markup::kMost;
static_assert(kCopySize <= Markup::kMost && Block::kSize <= Markup::kMost);
// Room is asked for in stretches, and a new stretch started before a block
// whose every byte could need the most.
constexpr std::size_t kStretch = platform::OutputStream::kMostRoom;
constexpr std::size_t kMostPerBlock = Block::kSize * kMostPerByte + Markup::kMost;
static_assert(kMostPerBlock < kStretch);

class Rendering {
 public:
  Rendering(platform::OutputStream& out, bool text_mode, bool newline, bool paragraph)
      : out_(out),
        text_mode_(text_mode),
        paragraph_(paragraph),
        // The breaks are "</P>\n<P>" and "<BR>\n".
        line_feed_(newline ? std::initializer_list<std::string_view>{"<BR>", "\n", "\n"}
                           : std::initializer_list<std::string_view>{"\n"},
                   out.LineEnd()),
        paragraph_feed_(newline ? std::initializer_list<std::string_view>{"</P>", "\n", "<P>", "<BR>", "\n", "\n"}
                                : std::initializer_list<std::string_view>{"</P>", "\n", "<P>", "\n"},
                        out.LineEnd()) {}

  // Renders the bytes as they lie in the stream's buffer, up to the first
  // that only the stream can read as text mode does (a CR last in the
  // buffer, whose line feed may come with the next read, or a Ctrl-Z);
  // returns how many it took.
  //
  // A block of bytes is looked at together, the bytes that need work found
  // as bits. The plain bytes before each are copied as a block whole, the
  // output going on from the last plain one.
  std::size_t RenderBytes(std::string_view bytes) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* from = begin;
    // The line feed read last is followed by the first byte here.
    if (line_feeds_ != 0 && from != end) {
      char* const room = out_.Room(kMostPerByte);
      out_.Commit(static_cast<std::size_t>(AfterLineFeed(from, end, room) - room));
    }
    // A block is looked at while the bytes from any point within it can be
    // copied whole; the last few are rendered one by one.
    constexpr std::ptrdiff_t kReach = 2 * Block::kSize;
    const char* block = begin;
    while (from != nullptr && end - block >= kReach) {
      char* const room = out_.Room(kStretch);
      char* const full = room + (kStretch - kMostPerBlock);
      char* to = room;
      for (; to <= full && end - block >= kReach; block += Block::kSize) {
        const Block b = Block::Load(block);
        // A CR LF at the end of the last block took this one's first byte.
        std::uint64_t marks = Block::Bits(Block::Or(Block::Or(b.Below(kBelowStops), b.Equal('<')),
                                                    Block::Or(b.Equal('>'), b.Equal('&')))) &
                              (~std::uint64_t{0} << (from - block));
        while (marks != 0) {
          const char* const at = block + std::countr_zero(marks);
          Block::Load(from).Store(to);
          to += at - from;
          from = RenderByte(at, end, to);
          if (from == nullptr) break;
          marks &= ~std::uint64_t{0} << (from - block);
        }
        if (from == nullptr) break;
        const char* const next = block + Block::kSize;
        if (from < next) {
          Block::Load(from).Store(to);
          to += next - from;
          from = next;
        }
      }
      out_.Commit(static_cast<std::size_t>(to - room));
    }
    while (from != nullptr && from != end) {
      char* const room = out_.Room(kMostPerByte);
      char* to = room;
      if (StopsSearch(static_cast<unsigned char>(*from))) {
        from = RenderByte(from, end, to);
      } else {
        *to++ = *from++;
      }
      out_.Commit(static_cast<std::size_t>(to - room));
    }
    return static_cast<std::size_t>((from == nullptr ? at_stop_ : from) - begin);
  }

  // Renders one character as text mode reads it.
  void RenderCharacter(unsigned char c) {
    char* const room = out_.Room(kMostPerByte);
    char* to = room;
    if (c == '\n') {
      to = LineFeed(to);
    } else {
      if (line_feeds_ != 0) to = StartLine(c, to);
      // A lone CR (or a Ctrl-Z of a stream read as it stands) is itself.
      const unsigned char length = kByteOutput.length[c];
      std::memcpy(to, kByteOutput.bytes[c].data(), kCopySize);
      to += length == kStop ? 1 : length;
    }
    out_.Commit(static_cast<std::size_t>(to - room));
  }

  // The end of the body, which closes a quoted run right after a line feed.
  void End() {
    if (line_feeds_ == 0) return;
    char* const room = out_.Room(kMostPerByte);
    out_.Commit(static_cast<std::size_t>(StartLine(platform::InputStream::kEnd, room) - room));
  }

 private:
  // Renders the byte at `at`, one that stops the search, into `to`, and
  // returns where the rendering goes on; null where only the stream can
  // read on, `at_stop_` then holding where.
  const char* RenderByte(const char* at, const char* end, char*& to) {
    const auto c = static_cast<unsigned char>(*at);
    const unsigned char length = kByteOutput.length[c];
    if (length != kStop) {
      std::memcpy(to, kByteOutput.bytes[c].data(), kCopySize);
      to += length;
      return at + 1;
    }
    if (c == '\n') {
      to = AfterLineFeed(at + 1, end, LineFeed(to));
      return at + 1;
    }
    if (text_mode_ && (c == kCtrlZ || (c == '\r' && end - at < 2))) {
      at_stop_ = at;
      return nullptr;
    }
    if (text_mode_ && c == '\r' && at[1] == '\n') {
      to = AfterLineFeed(at + 2, end, LineFeed(to));
      return at + 2;
    }
    // A lone CR, or a CR or Ctrl-Z of a stream read as it stands.
    *to++ = static_cast<char>(c);
    return at + 1;
  }

  // The markup that opens the line starting at `from`, after a line feed,
  // where its first character is known here. None where that is a line feed
  // too, or a byte left for the stream to read, before which it is written.
  char* AfterLineFeed(const char* from, const char* end, char* to) {
    if (from == end) return to;
    const auto c = static_cast<unsigned char>(*from);
    if (c == '\n') return to;
    if (text_mode_ && (c == kCtrlZ || (c == '\r' && (end - from < 2 || from[1] == '\n')))) return to;
    return StartLine(c, to);
  }

  char* LineFeed(char* to) {
    ++line_feeds_;
    return (paragraph_ && line_feeds_ == 2 ? paragraph_feed_ : line_feed_).CopyTo(to);
  }

  // Only a line that follows a line feed read here can open or close a quote.
  char* StartLine(int c, char* to) {
    line_feeds_ = 0;
    if (c == '>') {
      to = (quoting_ ? kQuoteNext : kQuoteOpen).CopyTo(to);
      quoting_ = true;
    } else if (quoting_) {
      to = kQuoteClose.CopyTo(to);
      quoting_ = false;
    }
    return to;
  }

  inline static const Markup kQuoteOpen{{"<BR><FONT COLOR=\"#FF0000\"><I>"}, ""};
  inline static const Markup kQuoteNext{{"<BR>"}, ""};
  inline static const Markup kQuoteClose{{"</FONT></I><BR>"}, ""};

  platform::OutputStream& out_;
  const bool text_mode_;
  const bool paragraph_;
  const Markup line_feed_;
  const Markup paragraph_feed_;
  // Where RenderByte left the bytes to the stream.
  const char* at_stop_ = nullptr;
  // Line feeds read since the last other character.
  int line_feeds_ = 0;
  // The red italic markup is written and not yet closed.
  bool quoting_ = false;
};

}  // namespace

void RenderText(platform::InputStream& in, platform::OutputStream& out, bool newline, bool paragraph) {
  Rendering rendering(out, in.mode() == platform::Mode::kText, newline, paragraph);
  for (;;) {
    std::string_view bytes = in.Buffered();
    std::size_t taken = rendering.RenderBytes(bytes);
    in.Skip(taken);
    if (taken == bytes.size() && taken != 0) continue;
    // A byte that text mode may change, or the end of the buffered bytes.
    int c = in.Get();
    if (c == platform::InputStream::kEnd) break;
    rendering.RenderCharacter(static_cast<unsigned char>(c));
  }
  rendering.End();
}

void RenderMessageText(PageWriter& page) { RenderText(page.body, page.out, page.newline, page.paragraph); }

}  // namespace vellumix
