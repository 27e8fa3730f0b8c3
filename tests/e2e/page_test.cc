// Pages as the operator gets them: template choice, header lines, the copy
// of the template with its variables and fragments.
#include <gtest/gtest.h>

#include "tests/support/host_line_ends.h"
#include "tests/support/marker_comment.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

// The marker depends on the template's name, so this one fits only pages made from t.htm, the name
// PageBody sets. A test with another template has to build its own, as WholePageByteForByte does
// for news.htm.
const std::string kMarker = MarkerComment("t.htm");

// Converts a message to DL1ABC (MID 12_AB) with template t.htm and returns
// the page without its five header lines.
std::string PageBody(ScratchStation& st, std::string_view template_text, std::string_view subject = "Hi ^.htm",
                     std::string_view body = "text\n") {
  // Naming the template keeps the choice away from the clock, which otherwise picks among the
  // blankNN.htm files.
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=t.htm\n");
  st.WriteText("template/t.htm", template_text);
  st.WriteText("mail/x.msg", Message("P", "DL1ABC", "@WW", subject, "12_AB", body));
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
  // string does not allow.
  EXPECT_EQ(st.Run(), 0);
  std::string page = st.ReadText("mail/x.msg");
  std::size_t pos = 0;
  // Each round steps past one line end: type, addressee, address, subject, MID. Once a line end is
  // missing, pos stays npos and the loop stops; substr would throw on npos, so that case returns
  // the reason instead. An empty page body is fine: pos then equals the length and substr gives
  // "".
  for (int i = 0; i < 5 && pos != std::string::npos; ++i) {
    pos = page.find('\n', pos);
    if (pos != std::string::npos) ++pos;
  }
  // The run's own reason, so that a page not made says why.
  return pos == std::string::npos ? "<not converted: " + st.LastJournalLine() + ">" : page.substr(pos);
}

struct CopyCase {
  const char* what;
  std::string template_text;
  std::string page;
  // Pairs of fragment name, without .VLX, and its text. The default lets a case without fragments
  // leave them out.
  std::vector<std::pair<std::string, std::string>> fragments = {};
};

TEST(TemplateCopy, VariablesAndFragments) {
  // A name holds at most 21 characters: of A to Y, A to U is looked up and vanishes, and VWXY is
  // copied as text. A $ that ends a shorter name is plain, so $MYCALL$QTH leaves $QTH standing,
  // but after a full 21 characters the $ opens a new name, hence Springfield. The self-naming
  // fragment is expanded 14 deep, then its innermost reference gives nothing. The subject loses
  // its ^.htm but keeps the blank before it.
  const CopyCase cases[] = {
      {"name ended by a blank", "$MYCALL x", "N0CALL x"},
      {"name ended by a lower-case letter", "$MYCALLx", "N0CALLx"},
      {"whole-name matches only", "$YYYY $YY $YYY.", "2026 26 ."},
      {"date and time", "$DD $MMM $MM $HH:$NN:$SS", "16 Dec 12 10:11:12"},
      {"a $ ending a name is plain", "$MYCALL$QTH", "N0CALL$QTH"},
      {"two $ give one", "$$", "$"},
      {"empty name vanishes", "a$ b$", "a b"},
      {"25 name characters", "$ABCDEFGHIJKLMNOPQRSTUVWXY.", "VWXY."},
      {"21 name characters then $", "$ABCDEFGHIJKLMNOPQRSTU$QTH", "Springfield"},
      {"header fields, changed type and reversed MID", "$TYPE|$TO|$ADDRESS|$SUBJECT|$MID|$TEMPLATE",
       "Personal|DL1ABC|@WW|Hi |BA_21|t.htm"},
      {"profile fields, missing ones empty", "$1STNAME|$2NDNAME|$QTH|$QRA|$WAB|$BBS|$VERSION", "Ann||Springfield||||"},
      {"fragment", "[$FRAG]", "[(Springfield)]", {{"FRAG", "($QTH)"}}},
      {"fragment ending on a name", "[$FRAG]", "[xSpringfield]", {{"FRAG", "x$QTH"}}},
      {"nested fragments", "$OUTER.", "<in:N0CALL>.", {{"OUTER", "<$INNER>"}, {"INNER", "in:$MYCALL"}}},
      {"fragment named by a longer variable name", "$TOTAL", "sum", {{"TOTAL", "sum"}}},
      {"missing fragment vanishes with its $", "a $NOPE b", "a  b"},
      {"fragment of the empty name", "a$ b", "a! b", {{"", "!"}}},
      {"a fragment that names itself ends", "$LOOP", std::string(14, '<') + std::string(14, '>'), {{"LOOP", "<$LOOP>"}}},
      {"body once, marker every time", "$TEXT $DATA", kMarker + "text\n " + kMarker},
      {"DATA copies the body as it stands", "$DATA", kMarker + "text\n"},
      {"text inside a fragment", "[$F]", "[" + kMarker + "text\n]", {{"F", "$TEXT"}}},
      {"high bytes end a name and pass", "$QTH\xe4\xff", "Springfield\xe4\xff"},
  };
  // A new station for each case, so that a fragment such as FRAG, defined differently in two
  // cases, cannot reach a later one.
  for (const CopyCase& c : cases) {
    ScratchStation st;
    for (const auto& [name, text] : c.fragments) st.WriteText("template/" + name + ".VLX", text);
    EXPECT_EQ(PageBody(st, c.template_text), c.page) << c.what;
  }
}

TEST(TemplateCopy, HeaderValuesAreWrittenUnescaped) {
  ScratchStation st;
  EXPECT_EQ(PageBody(st, "$SUBJECT", "a<b & c ^.htm"), "a<b & c ");
}

TEST(TemplateCopy, DataKeepsMarkupAndTextEscapesIt) {
  ScratchStation st;
  EXPECT_EQ(PageBody(st, "$DATA", "Hi ^.htm", "<b>\n"), kMarker + "<b>\n");
  ScratchStation st2;
  EXPECT_EQ(PageBody(st2, "$TEXT", "Hi ^.htm", "<b>\n"), kMarker + "&lt;b&gt;\n");
}

// What text mode does to the body (stored as the host stores it, CR LF):
// a lone CR is a byte like any other, and a Ctrl-Z ends the text.
TEST(TemplateCopy, TextTakesTheBodyInTextMode) {
  ScratchStation st;
  // The Ctrl-Z cuts the text right after <c>, so the closing bracket of the template follows with
  // no line end between.
  EXPECT_EQ(PageBody(st, "[$TEXT]", "Hi ^.htm", "a\rb\n<c>\x1a\nnever\n"), "[" + kMarker + "a\rb\n&lt;c&gt;]");
}

TEST(PageAssembly, WholePageByteForByte) {
  ScratchStation st;
  st.WriteText("PERSONAL.TXT", "$MYCALL=DL1XYZ\n$1STNAME=Ann\n$QTH=Bonn\n$PROGRAM_VERSION=5.1\n");
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=news.htm\nNEWLINE=YES\n");
  st.WriteText("template/news.htm", "<HTML><BODY>\n<H1>$SUBJECT</H1>\n$HEAD<P>$TEXT</P>\n</BODY></HTML>\n");
  st.WriteText("template/HEAD.VLX", "<I>$1STNAME, $QTH, $DD $MMM $YYYY</I>\n");
  st.WriteText("mail/x.msg", Message("B", "ALL", "@EU", "News ^.htm", "12_AB", "Hello\n\n> quoted\nbye\n"));
  EXPECT_EQ(st.Run(), 0);
  // ReadBytes, because the CR LF line ends are part of what is compared. The subject line has two
  // blanks before ^.htm: the subject proper is "News " with its own blank, and the trigger is put
  // back with another.
  EXPECT_EQ(st.ReadBytes("mail/x.msg"),
            "B\r\nALL\r\n@EU\r\nNews  ^.htm\r\nBA_21\r\n"
            "<HTML><BODY>\r\n<H1>News </H1>\r\n<I>Ann, Bonn, 16 Dec 2026</I>\r\n<P>" +
                StoredText(MarkerComment("news.htm")) +
                "Hello<BR>\r\n\r\n</P>\r\n<P><BR>\r\n\r\n"
                "<BR><FONT COLOR=\"#FF0000\"><I>&gt; quoted<BR>\r\n\r\n"
                "</FONT></I><BR>bye<BR>\r\n\r\n</P>\r\n</BODY></HTML>\r\n");
  EXPECT_TRUE(st.PendingFiles().empty());
}

TEST(PageAssembly, HeaderLinesAndTrigger) {
  ScratchStation st;
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTRIGGER=NO\n");
  st.WriteText("template/blank00.htm", "$TYPE");
  // With TRIGGER=NO the subject line ends after "Hello ", without ^.htm. The header keeps the type
  // b as it came, while $TYPE gives Personal.
  st.WriteText("mail/x.msg", Message("b", "DL1ABC", "", "Hello ^.htm", "X1", ""));
  EXPECT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadText("mail/x.msg"), "b\nDL1ABC\n\nHello \n1X\nPersonal");
}

// Which blankNN.htm files exist, the time of the run, and the number that must be picked.
struct BlankCase {
  const char* clock;
  std::vector<int> present;
  int chosen;  // -1: none, the message stays
};

// The search starts at the second after the clock's, wraps from 59 to 0 and tries the clock's own
// second last. At :10 with 10 and 40 present, 40 wins; at :59 with only 59 present, the search
// comes round to 59.
TEST(PageAssembly, BlankTemplateFromTheNextSecondOn) {
  const BlankCase cases[] = {
      {"2026-12-16 10:11:10", {3}, 3},
      {"2026-12-16 10:11:10", {3, 11}, 11},
      {"2026-12-16 10:11:10", {10, 40}, 40},
      {"2026-12-16 10:11:59", {0, 5}, 0},
      {"2026-12-16 10:11:59", {59}, 59},
      {"2026-12-16 10:11:10", {}, -1},
  };
  for (const BlankCase& c : cases) {
    ScratchStation st;
    for (int n : c.present) {
      char name[32];
      std::snprintf(name, sizeof name, "template/blank%02d.htm", n);
      // The page body is the template's own name, so the result shows which file was picked.
      st.WriteText(name, "$TEMPLATE");
    }
    std::string message = Message("P", "A", "", "s ^.htm", "1", "");
    st.WriteText("mail/x.msg", message);
    EXPECT_EQ(st.Run("mail/x.msg", c.clock), 0);
    // With no template the message must stay exactly as written, with a single blank before ^.htm,
    // and the run still returns 0.
    std::string expected = message;
    if (c.chosen >= 0) {
      char name[32];
      std::snprintf(name, sizeof name, "blank%02d.htm", c.chosen);
      expected = std::string("P\nA\n\ns  ^.htm\n1\n") + name;
    }
    EXPECT_EQ(st.ReadText("mail/x.msg"), expected) << c.clock;
    EXPECT_TRUE(st.PendingFiles().empty());
  }
}

TEST(PageAssembly, TemplateNameShownByItsFirst14Characters) {
  ScratchStation st;
  // The name has 16 characters. The file is found by the full name; only what $TEMPLATE writes is
  // cut to 14, "sixteen_chars.".
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=sixteen_chars.ht\n");
  st.WriteText("template/sixteen_chars.ht", "$TEMPLATE");
  st.WriteText("mail/x.msg", Message("P", "A", "", "s ^.htm", "1", ""));
  EXPECT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadText("mail/x.msg"), "P\nA\n\ns  ^.htm\n1\nsixteen_chars.");
}

TEST(PageAssembly, MissingNamedTemplateOrProfileLeavesTheMessage) {
  for (bool remove_profile : {false, true}) {
    ScratchStation st;
    // blank00.htm is there in both rounds, so a missing named template is shown not to fall back
    // on a blank one, and in the other round only the profile is lacking.
    st.WriteText("template/blank00.htm", "x");
    if (remove_profile) {
      st.Remove("PERSONAL.TXT");
    } else {
      st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=gone.htm\n");
    }
    std::string message = Message("P", "A", "", "s ^.htm", "1", "body\n");
    st.WriteText("mail/x.msg", message);
    EXPECT_EQ(st.Run(), 0);
    EXPECT_EQ(st.ReadText("mail/x.msg"), message);
    EXPECT_TRUE(st.PendingFiles().empty());
  }
}

}  // namespace
}  // namespace vellumix::testing
