#include "page/text_rendering.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_scan.h"

namespace vellumix {
namespace {

// The breaks are "</P>\n<P>" and "<BR>\n": their line feeds go through
// Put, which applies the text mode, and the rest straight to the buffer.
constexpr std::string_view kParagraphEnd = "</P>";
constexpr std::string_view kParagraphStart = "<P>";
constexpr std::string_view kLineBreak = "<BR>";
constexpr std::string_view kQuoteOpen = "<BR><FONT COLOR=\"#FF0000\"><I>";
constexpr std::string_view kQuoteNext = "<BR>";
constexpr std::string_view kQuoteClose = "</FONT></I><BR>";

// What each byte becomes in the page: the markup characters escaped, NUL
// dropped, every other byte itself. Each entry is padded to eight bytes, so
// that a byte's output is one copy of a fixed size. A run of bytes stops at
// a line feed and at what the text mode of the stream may change: their
// length is kStop.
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
  table.length['\n'] = table.length['\r'] = table.length[0x1A] = kStop;
  return table;
}

constexpr ByteOutput kByteOutput = MakeByteOutput();

constexpr std::size_t kMostPerByte = 5;  // "&amp;"
constexpr std::size_t kCopySize = sizeof kByteOutput.bytes[0];
// Bytes are escaped in slices whose output, with the last fixed-size copy
// running over, fits the room that one request gets.
constexpr std::size_t kSlice = (platform::OutputStream::kMostRoom - kCopySize) / kMostPerByte;

class Rendering {
 public:
  Rendering(platform::OutputStream& out, bool text_mode, bool newline, bool paragraph)
      : out_(out), text_mode_(text_mode), newline_(newline), paragraph_(paragraph) {}

  // Renders the bytes as they lie in the stream's buffer, up to the first
  // that text mode may change; returns how many it took.
  std::size_t RenderBytes(std::string_view bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size()) {
      auto c = static_cast<unsigned char>(bytes[taken]);
      if (c == '\n') {
        LineFeed();
        ++taken;
        continue;
      }
      // The host's line end, both its bytes at hand: the line feed text
      // mode reads, without leaving the buffer. Short lines make it common.
      if (c == '\r' && text_mode_ && taken + 1 < bytes.size() && bytes[taken + 1] == '\n') {
        LineFeed();
        taken += 2;
        continue;
      }
      if (kByteOutput.length[c] == kStop) break;
      if (line_feeds_ != 0) StartLine(c);
      taken += EscapeRun(bytes.substr(taken, kSlice));
    }
    return taken;
  }

  // Renders one character as text mode reads it.
  void RenderCharacter(unsigned char c) {
    if (c == '\n') {
      LineFeed();
      return;
    }
    if (line_feeds_ != 0) StartLine(c);
    // A lone CR (or a Ctrl-Z of a stream read as it stands) is itself.
    const unsigned char length = kByteOutput.length[c];
    out_.Write(std::string_view(kByteOutput.bytes[c].data(), length == kStop ? 1 : length));
  }

  // The end of the body, which closes a quoted run right after a line feed.
  void End() {
    if (line_feeds_ != 0) StartLine(platform::InputStream::kEnd);
  }

 private:
  void LineFeed() {
    ++line_feeds_;
    if (paragraph_ && line_feeds_ == 2) {
      WriteMarkup(kParagraphEnd);
      out_.Put('\n');
      WriteMarkup(kParagraphStart);
    }
    if (newline_) {
      WriteMarkup(kLineBreak);
      out_.Put('\n');
    }
    out_.Put('\n');
  }

  // Only a line that follows a line feed read here can open or close a quote.
  void StartLine(int c) {
    line_feeds_ = 0;
    if (c == '>') {
      WriteMarkup(quoting_ ? kQuoteNext : kQuoteOpen);
      quoting_ = true;
    } else if (quoting_) {
      WriteMarkup(kQuoteClose);
      quoting_ = false;
    }
  }

  // Escapes bytes up to the first stop straight into the output buffer;
  // returns how many it took. Eight bytes at a time are looked at and copied
  // as they stand; only a byte that needs work goes through the table (a
  // look-up and a fixed-size copy).
  std::size_t EscapeRun(std::string_view bytes) {
    char* const room = out_.Room(bytes.size() * kMostPerByte + kCopySize);
    char* to = room;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* from = begin;
    while (end - from >= 8) {
      const std::uint64_t word = platform::LoadWord(from);
      // Every byte that is not itself is a markup character or a control
      // byte (NUL, LF, CR, Ctrl-Z); a tab, also below a blank, is itself.
      const std::uint64_t marks = platform::BytesBelow(word, 0x20) | platform::BytesEqual(word, '<') |
                                  platform::BytesEqual(word, '>') | platform::BytesEqual(word, '&');
      // The room has kCopySize bytes more than the output can need.
      std::memcpy(to, from, 8);
      if (marks == 0) {
        to += 8;
        from += 8;
        continue;
      }
      const std::size_t plain = static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      to += plain;
      from += plain;
      const auto c = static_cast<unsigned char>(*from);
      const unsigned char length = kByteOutput.length[c];
      if (length == kStop) break;
      std::memcpy(to, kByteOutput.bytes[c].data(), kCopySize);
      to += length;
      ++from;
    }
    for (; from < end; ++from) {
      const auto c = static_cast<unsigned char>(*from);
      const unsigned char length = kByteOutput.length[c];
      if (length == kStop) break;
      std::memcpy(to, kByteOutput.bytes[c].data(), kCopySize);
      to += length;
    }
    out_.Commit(static_cast<std::size_t>(to - room));
    return static_cast<std::size_t>(from - begin);
  }

  // Markup that holds no line feed, put straight into the output buffer.
  void WriteMarkup(std::string_view markup) {
    std::memcpy(out_.Room(markup.size()), markup.data(), markup.size());
    out_.Commit(markup.size());
  }

  platform::OutputStream& out_;
  const bool text_mode_;
  const bool newline_;
  const bool paragraph_;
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
