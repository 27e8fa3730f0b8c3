// A home folder whose path holds blanks and umlauts, as an operator who
// installs under "Program Files (x86)" has: the host may pass the message
// path in quotes, as Windows programs start one another, or unquoted with a
// blank and more after it; the page goes out either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

constexpr const char* kFoldersAbove = "Program Files (x86)/Funk Station M\xC3\xBCller";

// The command line's words: Wine joins them with a blank, quoting each that
// holds one; on POSIX the program joins them with a blank as they stand.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', start)) {
    words.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  words.push_back(text.substr(start));
  return words;
}

struct CommandLineCase {
  const char* what;
  std::vector<std::string> (*arguments)(const std::string& message);
  bool literal_quotes;  // quotes that only the POSIX side passes as they stand
};

class PathWithBlanks : public ::testing::TestWithParam<CommandLineCase> {};

// Quotes inside an argument reach the program as they stand only on POSIX:
// Wine escapes them (and quotes the path itself in the case without).
#ifdef _WIN32
constexpr bool kQuotesPassAsTheyStand = false;  // the Windows test binary starts no program
#else
constexpr bool kQuotesPassAsTheyStand = true;
#endif

TEST_P(PathWithBlanks, ConvertsTheMessage) {
  if (GetParam().literal_quotes && (!kQuotesPassAsTheyStand || !TestRunner().empty()))
    GTEST_SKIP() << "quotes inside an argument are passed as they stand on POSIX alone";
  ScratchStation st(kFoldersAbove);
  MakeHealthy(st);
  st.WriteText("mail/x.msg", Personal("Gr\xFC\xDF" "e ^.htm", "hello\n"));
  ASSERT_EQ(st.RunWithArguments(GetParam().arguments(st.Path("mail/x.msg"))), 0);
  std::string page = st.ReadText("mail/x.msg");
  EXPECT_NE(page.find("<H1>Gr\xFC\xDF" "e </H1>"), std::string::npos) << page;
  EXPECT_EQ(st.List("mail/receive").size(), 1u);  // SYSTEM=YES: the report is made
}

INSTANTIATE_TEST_SUITE_P(
    HostForms, PathWithBlanks,
    ::testing::Values(
        // Under Wine this is the quoted form: Wine quotes an argument with blanks.
        CommandLineCase{"one argument", [](const std::string& m) { return std::vector<std::string>{m, "x"}; },
                        false},
        CommandLineCase{"unquoted, blank by blank",
                        [](const std::string& m) {
                          std::vector<std::string> words = SplitAtBlanks(m);
                          words.push_back("x");
                          return words;
                        },
                        false},
        CommandLineCase{"in quotes",
                        [](const std::string& m) { return std::vector<std::string>{"\"" + m + "\"", "x"}; }, true},
        CommandLineCase{"in quotes with nothing after",
                        [](const std::string& m) { return std::vector<std::string>{"\"" + m + "\""}; }, true}),
    NameFromWhat());

TEST(PathWithBlanks, CheckerRaisesNoAlarm) {
  ScratchStation st(kFoldersAbove);
  MakeHealthy(st);
  // Relative: the test's folder name is UTF-8 on Linux, which the station's
  // ANSI packet.ini would not hold.
  st.WriteText("packet.ini", "PUB_DIR=pub\n");
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{st.home()}, std::vector<std::string>{st.home(), st.Path("mail/x.msg")}}) {
    CheckRun run = RunCheck(st, arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("\n!"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace vellumix::testing
