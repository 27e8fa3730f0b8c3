#include "page/text_rendering.h"

namespace vellumix {
namespace {

constexpr std::string_view kParagraphBreak = "</P>\n<P>";
constexpr std::string_view kLineBreak = "<BR>\n";
constexpr std::string_view kQuoteOpen = "<BR><FONT COLOR=\"#FF0000\"><I>";
constexpr std::string_view kQuoteNext = "<BR>";
constexpr std::string_view kQuoteClose = "</FONT></I><BR>";

// Every byte the rendering changes; the rest is copied in runs.
constexpr platform::ByteSet kSpecialBytes(std::string_view("\n<>&\0", 5));

}  // namespace

void RenderText(platform::InputStream& in, platform::OutputStream& out, bool newline, bool paragraph) {
  int line_feeds = 0;
  bool quoting = false;
  for (;;) {
    std::string_view run = in.TakeRun(kSpecialBytes);
    if (!run.empty()) {
      // A run never starts with '>', so after a line feed it closes a quote.
      if (line_feeds != 0) {
        line_feeds = 0;
        if (quoting) {
          out.Write(kQuoteClose);
          quoting = false;
        }
      }
      out.Write(run);
    }
    int c = in.Get();
    if (c == '\n') {
      ++line_feeds;
      if (paragraph && line_feeds == 2) out.Write(kParagraphBreak);
      if (newline) out.Write(kLineBreak);
      out.Put('\n');
      continue;
    }
    // Only a line that follows a line feed read here can open or close a quote.
    if (line_feeds != 0) {
      line_feeds = 0;
      if (c == '>') {
        out.Write(quoting ? kQuoteNext : kQuoteOpen);
        quoting = true;
      } else if (quoting) {
        out.Write(kQuoteClose);
        quoting = false;
      }
    }
    if (c == platform::InputStream::kEnd) return;
    switch (c) {
      case '<': out.Write("&lt;"); break;
      case '>': out.Write("&gt;"); break;
      case '&': out.Write("&amp;"); break;
      case '\0': break;
      default: out.Put(static_cast<char>(c));
    }
  }
}

void RenderMessageText(PageWriter& page) { RenderText(page.body, page.out, page.newline, page.paragraph); }

}  // namespace vellumix
