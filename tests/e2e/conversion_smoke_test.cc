/*
 * Converts one message through a minimal template and compares the entire rewritten text, header
 * included.
 */
#include <gtest/gtest.h>

#include "tests/support/marker_comment.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

TEST(ConversionSmoke, TriggeredMessageBecomesPage) {
  ScratchStation st;
  st.WriteText("template/blank00.htm", "<p>$MYCALL $TO</p>$TEXT");
  st.WriteText("mail/x.msg", Message("P", "DL1ABC", "", "Hello ^.htm", "12_AB", "hi <you>\n"));
  EXPECT_EQ(st.Run(), 0);
  // The fifth line comes back reversed, 12_AB as BA_21, and the title gains a second space before
  // ^.htm.
  EXPECT_EQ(st.ReadText("mail/x.msg"),
            "P\nDL1ABC\n\nHello  ^.htm\nBA_21\n<p>N0CALL DL1ABC</p>" + MarkerComment("blank00.htm") +
                "hi &lt;you&gt;\n");
}

}  // namespace
}  // namespace vellumix::testing
