// The copy rule of the template: "$" and a name of capitals and digits is
// expanded, TEXT and DATA bring in the message after the marker comment.
// Pure logic over streams, so the template, the message and the page are
// strings here; fragments, which are files, are tested on a station.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "page/template_copy.h"
#include "platform/stream.h"
#include "station/records.h"
#include "tests/support/case_name.h"
#include "tests/support/host_line_ends.h"
#include "tests/support/marker_comment.h"

namespace vellumix::testing {
namespace {

// The comment written before the message, for the template named below.
const std::string kMarker = MarkerComment("blank00");

struct CopyCase {
  const char* what;
  std::string template_text;
  std::string message_body;
  std::string page;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.what; }

// The page a template makes for a message whose body is `body`; template,
// body and page as the host stores them.
std::string CopiedPage(const std::string& template_text, const std::string& body) {
  const Station station{"vellumix no such home/"};  // no fragment is found
  StationProfile profile;
  profile.MYCALL = "N0CALL";
  profile.QTH = "Springfield";
  MessageHeader header;
  header.TO = "DL1ABC";
  header.SUBJECT = "Hi ^.htm";
  DateStamp stamp;
  stamp.YYYY = "2026";
  stamp.MMM = "Dec";
  const PageValues values{profile, stamp, header, "blank00"};
  platform::InputStream message = platform::InputStream::FromText(StoredText(body));
  std::string text;
  platform::OutputStream out = platform::OutputStream::IntoText(text);
  PageWriter page{station, values, message, out};
  platform::InputStream in = platform::InputStream::FromText(StoredText(template_text));
  CopyTemplateText(page, in);
  EXPECT_TRUE(out.Close());
  EXPECT_FALSE(page.failed);
  return ReadBackText(text);
}

// A page that is sent again, or checked, is known by its marker comment.
TEST(MarkerComment, NamesTheTemplateItWasWrittenFor) {
  for (const char* name : {"blank00", "news.htm", "My Page.htm", ""}) {
    const std::string written = MarkerComment(name);
    EXPECT_EQ(MarkerCommentTemplate(written.substr(1)), name) << written;
  }
  EXPECT_EQ(MarkerCommentTemplate(kMarker.substr(1)), "blank00");
  for (const char* line : {"<!-- Vellumix Plus for Corvina (template news.htm -->\n", "<!-- a comment -->\n",
                           " <!-- Vellumix Plus for Corvina (template a) Nov 13 1998 -->\n", ""})
    EXPECT_EQ(MarkerCommentTemplate(line), std::nullopt) << line;
}

class CopyTemplateTextCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyTemplateTextCases, ExpandsNamesAndBringsInTheMessage) {
  EXPECT_EQ(CopiedPage(GetParam().template_text, GetParam().message_body), GetParam().page);
}

const std::string k21Capitals(21, 'A');

INSTANTIATE_TEST_SUITE_P(
    , CopyTemplateTextCases,
    ::testing::Values(
        CopyCase{"text without names passes", "<p>a & b</p>\n", "body\n", "<p>a & b</p>\n"},
        CopyCase{"a profile name", "[$MYCALL]", "", "[N0CALL]"},
        CopyCase{"header and stamp names", "$TO $SUBJECT $QTH $YYYY-$MMM", "", "DL1ABC Hi ^.htm Springfield 2026-Dec"},
        CopyCase{"the template's own name", "$TEMPLATE", "", "blank00"},
        CopyCase{"a name ends at a small letter", "$MYCALLs", "", "N0CALLs"},
        CopyCase{"small letters are no name", "$mycall", "", "mycall"},
        CopyCase{"a name ends the template", "x $MYCALL", "", "x N0CALL"},
        CopyCase{"a longer name is another name", "[$MYCALLX]", "", "[]"},
        CopyCase{"an unknown name expands to nothing", "[$NOSUCH]", "", "[]"},
        CopyCase{"a 21 character name ends itself", "$" + k21Capitals + "BC", "", "BC"},
        CopyCase{"a name after a 21 character name", "$" + k21Capitals + "$MYCALL", "", "N0CALL"},
        CopyCase{"a 20 character name takes the next capital", "$" + std::string(20, 'A') + "BC", "", "C"},
        CopyCase{"a $ at the end writes nothing", "x$", "", "x"},
        CopyCase{"a $ before a blank", "a$ b", "", "a b"},
        CopyCase{"a doubled $ writes the second", "$$MYCALL", "", "$MYCALL"},
        CopyCase{"TEXT renders the message", "[$TEXT]", "a<b\n", "[" + kMarker + "a&lt;b\n]"},
        CopyCase{"DATA copies the message unchanged", "[$DATA]", "a<b\n", "[" + kMarker + "a<b\n]"},
        CopyCase{"DATA stops a line at a NUL", "$DATA", std::string("a\0b\nc\n", 6), kMarker + "a" + "c\n"},
        CopyCase{"a second TEXT finds the message used", "$TEXT|$TEXT", "m\n", kMarker + "m\n|" + kMarker},
        CopyCase{"DATA after TEXT finds the message used", "$TEXT|$DATA", "m\n", kMarker + "m\n|" + kMarker},
        CopyCase{"the marker even for an empty message", "$TEXT", "", kMarker}),
    NameFromWhat());

}  // namespace
}  // namespace vellumix::testing
