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
    // The markup is fixed text well within kMost; the bound keeps a slip
    // in it from writing past the array.
    for (std::string_view part : parts) {
      std::string_view text = part == "\n" ? line_end : part;
      const std::size_t n = std::min(text.size(), kMost - size);
      std::memcpy(bytes.data() + size, text.data(), n);
      size += n;
    }
  }
  char* CopyTo(char* to) const {
    std::memcpy(to, bytes.data(), kMost);
    return to + size;
  }
};

// A block of bytes looked at together (not a block of the message).
using Bytes = platform::ByteBlock;

// The text is looked at 64 bytes at a time, its bytes that stop the search
// found as the bits of one word: in text dense with markup, a block then
// holds a few bytes that need work, not one.
constexpr std::size_t kWide = 64;
static_assert(kWide % Bytes::kSize == 0);

std::uint64_t StopBits(const char* at) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kWide; i += Bytes::kSize) {
    const Bytes b = Bytes::Load(at + i);
    const std::uint64_t marks =
        Bytes::Bits(Bytes::Or(Bytes::Or(b.Below(kBelowStops), b.Equal('<')), Bytes::Or(b.Equal('>'), b.Equal('&'))));
    bits |= marks << i;
  }
  return bits;
}

// The most the rendering of one byte writes: the markup of a line feed and
// the markup that opens the next line (or an escape).
constexpr std::size_t kMostPerByte = 2 * Markup::kMost;
static_assert(kCopySize <= Markup::kMost);
// Room is asked for in stretches, and a new stretch started before a block
// whose every byte could need the most.
constexpr std::size_t kStretch = platform::OutputStream::kMostRoom;
constexpr std::size_t kMostPerBlock = kWide * kMostPerByte + kWide;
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
  // It points into itself (feeds_).
  Rendering(const Rendering&) = delete;
  Rendering& operator=(const Rendering&) = delete;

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
    // A block is looked at while the bytes from any point within it, and
    // the few a line feed looks ahead at, can be copied whole; the last
    // ones are rendered one by one.
    constexpr std::ptrdiff_t kReach = 2 * kWide + 8;
    const char* block = begin;
    while (from != nullptr && end - block >= kReach) {
      char* const room = out_.Room(kStretch);
      char* const full = room + (kStretch - kMostPerBlock);
      char* to = room;
      for (; to <= full && end - block >= kReach; block += kWide) {
        // A CR LF at the end of the last block took this one's first byte.
        std::uint64_t marks = StopBits(block) & (~std::uint64_t{0} << (from - block));
        while (marks != 0) {
          const char* const at = block + std::countr_zero(marks);
          std::memcpy(to, from, kWide);
          to += at - from;
          // An escape, most often: it takes its byte alone.
          if (RenderEscape(at, to)) {
            from = at + 1;
            marks &= marks - 1;
            continue;
          }
          from = RenderByte(at, end, to);
          if (from == nullptr || from - block >= static_cast<std::ptrdiff_t>(kWide)) break;
          marks &= ~std::uint64_t{0} << (from - block);
        }
        if (from == nullptr) break;
        const char* const next = block + kWide;
        if (from < next) {
          std::memcpy(to, from, kWide);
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
    if (RenderEscape(at, to)) return at + 1;
    const auto c = static_cast<unsigned char>(*at);
    // The host's line end first: the common one in text mode.
    if (c == '\r' && text_mode_ && end - at >= 2 && at[1] == '\n') {
      to = AfterLineFeed(at + 2, end, LineFeed(to));
      return at + 2;
    }
    if (c == '\n') {
      to = AfterLineFeed(at + 1, end, LineFeed(to));
      return at + 1;
    }
    if (text_mode_ && (c == kCtrlZ || (c == '\r' && end - at < 2))) {
      at_stop_ = at;
      return nullptr;
    }
    // A lone CR, or a CR or Ctrl-Z of a stream read as it stands.
    *to++ = static_cast<char>(c);
    return at + 1;
  }

  // Writes the byte at `at` into `to` where it is not a line feed, a CR or a
  // Ctrl-Z; false where it is one.
  static bool RenderEscape(const char* at, char*& to) {
    const auto c = static_cast<unsigned char>(*at);
    const unsigned char length = kByteOutput.length[c];
    if (length == kStop) return false;
    std::memcpy(to, kByteOutput.bytes[c].data(), kCopySize);
    to += length;
    return true;
  }

  // The markup that opens the line starting at `from`, after a line feed,
  // where its first character is known here. None where that is a line feed
  // too, or a byte left for the stream to read, before which it is written.
  char* AfterLineFeed(const char* from, const char* end, char* to) {
    if (end - from >= 2) {
      // Without branches: whether the line opens a quote, goes on with one
      // or closes it is as hard for the processor to predict as the text.
      const auto c = static_cast<unsigned char>(*from);
      // (Bitwise on truth values, which the compiler keeps as arithmetic.)
      const bool left = (c == '\n') | (text_mode_ & ((c == kCtrlZ) | ((c == '\r') & (from[1] == '\n'))));
      const bool quote = c == '>';
      const int which = !left * (quote * (1 + quoting_) + !quote * 3 * quoting_);
      quoting_ = (left & quoting_) | (!left & quote);
      line_feeds_ *= left;
      return kLineStart[which]->CopyTo(to);
    }
    if (from == end) return to;
    const auto c = static_cast<unsigned char>(*from);
    if (c == '\n') return to;
    if (text_mode_ && (c == kCtrlZ || (c == '\r' && (end - from < 2 || from[1] == '\n')))) return to;
    return StartLine(c, to);
  }

  char* LineFeed(char* to) {
    // Only the second line feed in a row differs from the next.
    line_feeds_ = std::min(line_feeds_ + 1, 3);
    return feeds_[paragraph_ & (line_feeds_ == 2)]->CopyTo(to);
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
  inline static const Markup kNoMarkup{{}, ""};
  // What opens a line, by AfterLineFeed's choice.
  inline static const Markup* const kLineStart[] = {&kNoMarkup, &kQuoteOpen, &kQuoteNext, &kQuoteClose};

  platform::OutputStream& out_;
  const bool text_mode_;
  const bool paragraph_;
  const Markup line_feed_;
  const Markup paragraph_feed_;
  // The markup of a line feed: [1] the one that ends a paragraph.
  const Markup* const feeds_[2] = {&line_feed_, &paragraph_feed_};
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
