// The station vellumix-check reviews, however HOME is given: "." typed in
// SERVERS\SEND, where the guide installs the check, "..", a folder of the
// mail, or no HOME at all (double-clicked). One note says which home was
// taken, and the station above is reviewed as if it had been given.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

struct HomeCase {
  const char* what;
  const char* working_folder;  // in the station; nullptr: outside it
  std::function<std::vector<std::string>(const ScratchStation&)> arguments;
  std::string said;  // in the one note that names the home taken
};

class CheckHome : public ::testing::TestWithParam<HomeCase> {};

std::vector<std::string> Just(std::vector<std::string> arguments) { return arguments; }

TEST_P(CheckHome, FindsTheStation) {
  ScratchStation st;
  MakeHealthy(st);
  ScratchStation outside;
  const HomeCase& c = GetParam();
  const std::string working = c.working_folder == nullptr ? outside.home() : st.Path(c.working_folder);
  CheckRun run = RunCheck(st, c.arguments(st), working);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(run.output.starts_with("Vellumix " VELLUMIX_VERSION " check of the station ")) << run.output;
  const std::vector<std::string> lines = FindingLines(run.output);
  int notes = 0;
  for (const std::string& line : lines)
    if (line.find("is reviewed") != std::string::npos) {
      ++notes;
      EXPECT_NE(line.find(c.said), std::string::npos) << line;
    }
  EXPECT_EQ(notes, 1) << run.output;
  // The station's own files are found, not reported missing.
  EXPECT_NE(run.output.find("1 of the 60 blank templates"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("PERSONAL.TXT:1: sets $MYCALL"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    HomeGiven, CheckHome,
    ::testing::Values(
        HomeCase{"dot in SERVERS SEND", "SERVERS/SEND", [](auto&) { return Just({"."}); },
                 "HOME . is the folder SERVERS\\SEND of the station "},
        HomeCase{"dot slash in SERVERS SEND", "SERVERS/SEND", [](auto&) { return Just({"./"}); },
                 "is the folder SERVERS\\SEND of the station "},
        HomeCase{"dot dot in mail send", "mail/send", [](auto&) { return Just({".."}); },
                 "HOME .. is the folder mail of the station "},
        HomeCase{"dot in mail", "mail", [](auto&) { return Just({"."}); }, "is the folder mail of the station "},
        HomeCase{"dot in mail send", "mail/send", [](auto&) { return Just({"."}); },
                 "is the folder mail\\send of the station "},
        HomeCase{"the settings folder in small letters", nullptr,
                 [](auto& st) { return Just({st.home() + "servers/send/"}); },
                 "is the folder servers\\send of the station "},
        HomeCase{"the folder of outgoing mail", nullptr, [](auto& st) { return Just({st.home() + "mail/send"}); },
                 "is the folder mail\\send of the station "},
        HomeCase{"no HOME in SERVERS SEND", "SERVERS/SEND", [](auto&) { return Just({}); },
                 "no HOME given: the station of the current folder, "},
        HomeCase{"no HOME in the home folder", "", [](auto&) { return Just({}); },
                 "no HOME given: the station of the current folder, "}),
    NameFromWhat());

// Double-clicked, or typed with no HOME anywhere: the station the check
// lies in.
TEST(CheckHome, WithNoHomeTheStationTheCheckLiesInIsReviewed) {
  ScratchStation st("Program Files (x86)/Corvina");
  MakeHealthy(st);
  const std::string check = InstallInSettingsFolder(st);
  ScratchStation elsewhere;
  elsewhere.MakeFolder("start");
  CheckRun run = RunCheck(st, {}, elsewhere.Path("start"), check);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Unwrapped(run.output).find("no HOME given: the station this program lies in, "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("1 of the 60 blank templates"), std::string::npos) << run.output;
  // The journal, the same way.
  CheckRun log = RunCheck(st, {"--log"}, elsewhere.Path("start"), check);
  EXPECT_EQ(log.status, 0) << log.output;
  EXPECT_NE(log.output.find("no HOME given: the station this program lies in"), std::string::npos) << log.output;
  EXPECT_NE(log.output.find("SERVERS\\SEND\\VELLUMIX.LOG: no journal yet"), std::string::npos) << log.output;
}

TEST(CheckHome, WithNoHomeAndNoStationAroundItIsAUsageError) {
  ScratchStation st;
  // Three folders below a station: further than a folder inside one lies.
  st.MakeFolder("a/b/c");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--log"}}) {
    CheckRun run = RunCheck(st, arguments, st.Path("a/b/c"));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, "");  // the usage goes to the error output
  }
}

TEST(CheckHome, TheJournalOfAFolderInsideIsTheStations) {
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("SERVERS/SEND/VELLUMIX.LOG", "2026-12-16 10:11:12  a.msg  converted: mail\\a.msg: converted\n");
  CheckRun run = RunCheck(st, {".", "--log"}, st.Path("SERVERS/SEND"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Unwrapped(run.output).find("HOME . is the folder SERVERS\\SEND of the station "), std::string::npos)
      << run.output;
  EXPECT_NE(Unwrapped(run.output).find("VELLUMIX.LOG:1: a.msg at 2026-12-16 10:11:12: converted: mail\\a.msg: converted"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace vellumix::testing
