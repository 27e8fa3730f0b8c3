// Every file a conversion reads, in every bad shape: the run ends with exit
// status 0, and the message is either as it was or a whole page.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/case_name.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

struct BadContent {
  const char* what;
  std::string bytes;
};

std::vector<BadContent> BadContents() {
  std::mt19937 random(7);
  std::string binary(70000, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  std::string nul_lines;
  for (int i = 0; i < 50; ++i) nul_lines += std::string("$MYCALL=\0X [SETUP\0]\n", 20);
  return {
      {"empty", ""},
      {"binary", binary},
      {"huge", std::string(3 << 20, 'a') + "\n"},
      {"long lines", std::string(5000, 'A') + "=YES\n[" + std::string(3000, 'S') + "]\n$" + std::string(3000, 'Q') + "\n"},
      {"NUL bytes", nul_lines},
      {"lone CRs", "[SETUP]\rCOPY=YES\r$MYCALL=X\r$TEXT\r"},
      {"no final line end", "[SETUP]\nSYSTEM=YES"},
      {"dollar signs", std::string(10000, '$')},
      {"Ctrl-Z early", "[SETUP]\x1a\nSYSTEM=YES\n"},
  };
}

// One case for each file a conversion reads, every bad shape in turn.
class BadFile : public ::testing::TestWithParam<const char*> {};

TEST_P(BadFile, NoShapeCrashesOrHangsTheRun) {
  const char* file = GetParam();
  const std::string good_message = Message("B", "ALL", "", "News ^.htm", "1", "body\n");
  for (const BadContent& bad : BadContents()) {
    ScratchStation st;
    st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\n");
    st.WriteText("template/blank00.htm", "<P>$TEXT $F</P>");
    st.WriteText("template/F.VLX", "$MYCALL");
    st.WriteText("mail/x.msg", good_message);
    st.WriteBytes(file, bad.bytes);
    std::string before = st.ReadBytes("mail/x.msg");
    EXPECT_EQ(st.Run(), 0) << file << ": " << bad.what;
    std::string after = st.ReadBytes("mail/x.msg");
    // A page always starts with the five header lines the message had.
    if (after != before) {
      EXPECT_NE(after.find("\r\n"), std::string::npos) << file << ": " << bad.what;
    }
    EXPECT_TRUE(st.PendingFiles().empty()) << file << ": " << bad.what;
  }
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadFile,
                         ::testing::Values("mail/x.msg", "SERVERS/SEND/VELLUMIX.INI", "PERSONAL.TXT",
                                           "template/blank00.htm", "template/F.VLX"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return CaseName(info.param); });

TEST(BadInput, MissingFilesOfEachKind) {
  struct Case {
    const char* missing;
    bool converted;
  };
  const Case cases[] = {
      {"SERVERS/SEND/VELLUMIX.INI", true},  // the defaults then hold
      {"PERSONAL.TXT", false},
      {"template/blank00.htm", false},
      {"template/F.VLX", true},
      {"mail/receive", false},  // the report cannot be written
  };
  for (const Case& c : cases) {
    ScratchStation st;
    st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nSYSTEM=YES\n");
    st.WriteText("template/blank00.htm", "[$F]");
    st.WriteText("template/F.VLX", "f");
    std::string message = Message("P", "A", "", "s ^.htm", "1", "");
    st.WriteText("mail/x.msg", message);
    st.Remove(c.missing);
    EXPECT_EQ(st.Run(), 0);
    EXPECT_EQ(st.ReadText("mail/x.msg") != message, c.converted) << c.missing;
  }
}

}  // namespace
}  // namespace vellumix::testing
