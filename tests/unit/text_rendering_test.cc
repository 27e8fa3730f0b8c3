#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "page/text_rendering.h"
#include "platform/stream.h"
#include "tests/support/host_line_ends.h"
#include "tests/support/scratch_station.h"

namespace vellumix {
namespace {

// The body as the host stores it (CR LF), rendered, and the page read back
// with its CR LF pairs as line feeds.
std::string Render(std::string_view body, bool newline, bool paragraph) {
  platform::InputStream in = platform::InputStream::FromText(testing::StoredText(body));
  std::string page;
  platform::OutputStream out = platform::OutputStream::IntoText(page);
  RenderText(in, out, newline, paragraph);
  EXPECT_TRUE(out.Close());
  return testing::ReadBackText(page);
}

struct RenderCase {
  const char* what;
  std::string body;
  bool newline;
  bool paragraph;
  std::string html;
};

const char kOpen[] = "<BR><FONT COLOR=\"#FF0000\"><I>";
const char kClose[] = "</FONT></I><BR>";

TEST(RenderText, Cases) {
  const RenderCase cases[] = {
      {"empty body", "", false, true, ""},
      {"markup escaped", "a<b & c>d", false, true, "a&lt;b &amp; c&gt;d"},
      {"entity escaped again", "&amp;", false, true, "&amp;amp;"},
      {"paragraph at the second line feed", "one\n\ntwo\n", false, true, "one\n</P>\n<P>\ntwo\n"},
      {"both breaks", "one\n\ntwo\n", true, true, "one<BR>\n\n</P>\n<P><BR>\n\ntwo<BR>\n\n"},
      {"no breaks", "one\n\ntwo\n", false, false, "one\n\ntwo\n"},
      {"quoted lines",
       "hello\n>a\n>b\nreply\n", false, false,
       std::string("hello\n") + kOpen + "&gt;a\n<BR>&gt;b\n" + kClose + "reply\n"},
      {"first line is never quoted", ">first\n", false, false, "&gt;first\n"},
      {"empty line inside a quote keeps the run", "x\n>a\n\n>b\n", false, false,
       std::string("x\n") + kOpen + "&gt;a\n\n<BR>&gt;b\n" + kClose},
      {"quote closed by the end after a line feed", "x\n>a\n", false, false, std::string("x\n") + kOpen + "&gt;a\n" + kClose},
      {"quote left open without a final line feed", "x\n>a", false, false, std::string("x\n") + kOpen + "&gt;a"},
      {"leading empty line gives no paragraph", "\nx\n", false, true, "\nx\n"},
      {"three empty lines give one paragraph", "a\n\n\n\nb", false, true, "a\n</P>\n<P>\n\n\nb"},
      {"NUL dropped, high bytes kept", std::string("a\0b\xe4\xff", 5), false, true, "ab\xe4\xff"},
      {"mid-line > opens nothing", "a > b\n", false, true, "a &gt; b\n"},
      {"lone CR stays inside a run", "a\rb<c\n", false, true, "a\rb&lt;c\n"},
      {"Ctrl-Z ends the text mid run", "ab\x1a" "cd\n", false, true, "ab"},
      {"specials back to back", "<<&&>>\n>>\n", false, false,
       std::string("&lt;&lt;&amp;&amp;&gt;&gt;\n") + kOpen + "&gt;&gt;\n" + kClose},
      {"quote closed by a plain run", "x\n>a\nplain", false, false, std::string("x\n") + kOpen + "&gt;a\n" + kClose + "plain"},
      {"quote closed by a NUL", std::string("x\n>a\n\0b", 8), false, false,
       std::string("x\n") + kOpen + "&gt;a\n" + kClose + "b"},
  };
  for (const RenderCase& c : cases) EXPECT_EQ(Render(c.body, c.newline, c.paragraph), c.html) << c.what;
}

// Runs longer than the streams' buffers are copied whole, the text mode
// still applied at the end of each.
TEST(RenderText, RunsLongerThanTheBuffers) {
  const std::string plain(200000, 'x');
  platform::InputStream in = platform::InputStream::FromText(plain + "\r\n>q\r\n" + plain);
  std::string html;
  platform::OutputStream out = platform::OutputStream::IntoText(html);
  RenderText(in, out, false, false);
  out.Close();
  EXPECT_EQ(html, plain + "\r\n" + kOpen + "&gt;q\r\n" + kClose + plain);
}

// The rules as the design writes them, one character at a time over the
// text as Get() reads it: what the bulk rendering must give for any body.
std::string RenderByTheRules(platform::InputStream in, bool newline, bool paragraph) {
  std::string html;
  int line_feeds = 0;
  bool quoting = false;
  for (;;) {
    int c = in.Get();
    if (c == '\n') {
      ++line_feeds;
      if (paragraph && line_feeds == 2) html += "</P>\n<P>";
      if (newline) html += "<BR>\n";
      html += '\n';
      continue;
    }
    if (line_feeds != 0) {
      line_feeds = 0;
      if (c == '>') {
        html += quoting ? "<BR>" : kOpen;
        quoting = true;
      } else if (quoting) {
        html += kClose;
        quoting = false;
      }
    }
    if (c == platform::InputStream::kEnd) return html;
    if (c == '<') html += "&lt;";
    else if (c == '>') html += "&gt;";
    else if (c == '&') html += "&amp;";
    else if (c != '\0') html += static_cast<char>(c);
  }
}

// A body as the host stores it, of short lines and long, dense with markup,
// quotes, empty lines, NUL, lone CR, tabs and other control bytes and bytes
// above 127, so that runs, line ends and escapes fall across the ends of the
// read buffer, of the output buffer, of the stretches of room asked of it
// and of the blocks of bytes looked at together.
std::string DenseBody(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  const std::string_view words[] = {"<b>", "&amp;", "a>b", "73", "de", "DL1ABC", "<", ">", "&", "x\t\x1b",
                                    std::string_view("\0", 1), "\r", "\xe4", "\n", "\r\n", "> "};
  std::string body;
  while (body.size() < size) {
    std::uniform_int_distribution<int> pick(0, 30);
    int what = pick(random);
    if (what < 16) {
      body += words[what];
    } else if (what < 26) {
      body += "\r\n";
      if (what == 25) body += ">";
    } else if (what < 30) {
      body += ' ';
    } else {
      body += std::string(std::uniform_int_distribution<std::size_t>(1, 9000)(random), 'w');
    }
  }
  return body;
}

TEST(RenderText, BulkRenderingFollowsTheRulesAcrossBufferEnds) {
  testing::ScratchStation st;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::string stored = DenseBody(seed, 300000);
    if (seed == 4) stored += "\r\n>quote\r\nend\x1a<after the end>";
    st.WriteBytes("body", stored);
    for (bool newline : {false, true}) {
      for (bool paragraph : {false, true}) {
        platform::InputStream in = platform::InputStream::Open(st.Path("body"));
        std::string page;
        platform::OutputStream out = platform::OutputStream::IntoText(page);
        RenderText(in, out, newline, paragraph);
        ASSERT_TRUE(out.Close());
        ASSERT_EQ(page, testing::StoredText(RenderByTheRules(platform::InputStream::FromText(stored), newline,
                                                             paragraph)))
            << "seed " << seed << ", newline " << newline << ", paragraph " << paragraph;
      }
    }
    // Read as it stands, a CR LF is a CR and then a line feed.
    platform::InputStream in = platform::InputStream::Open(st.Path("body"), platform::Mode::kBinary);
    std::string page;
    platform::OutputStream out = platform::OutputStream::IntoText(page, platform::Mode::kBinary);
    RenderText(in, out, true, true);
    ASSERT_TRUE(out.Close());
    ASSERT_EQ(page, RenderByTheRules(platform::InputStream::FromText(stored, platform::Mode::kBinary), true, true))
        << "seed " << seed << ", read as it stands";
  }
}

}  // namespace
}  // namespace vellumix
