// The command line as a host writes it, through the real program: the
// program's own path in quotes, unquoted with its blanks, as a bare name, or
// named to the system apart from the line; the message path after it,
// quoted or not. Windows hands a program its command line as one text, so
// these run under Wine, started by tests/windows/start_with_line.exe
// (VELLUMIX_TEST_LAUNCH_EXE); on POSIX a program gets its arguments
// already split, and only the journal's case applies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

constexpr const char* kFoldersAbove = "Program Files (x86)/Corvina";

std::string Launcher() {
  const char* launcher = std::getenv("VELLUMIX_TEST_LAUNCH_EXE");
  return launcher == nullptr ? std::string() : std::string(launcher);
}

bool ProgramIsForWindows() { return ProgramUnderTest().ends_with(".exe"); }

// A path of the Linux side as a Windows program names it: Wine's drive Z:
// is the Linux root.
std::string OnDriveZ(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// The program installed as the guide says, in SERVERS\SEND of a home under
// "Program Files (x86)": its path holds blanks.
std::string InstallProgram(const ScratchStation& st) {
  const std::string installed = st.Path(ProgramIsForWindows() ? "SERVERS/SEND/vellumix.exe" : "SERVERS/SEND/vellumix");
  std::filesystem::copy_file(ProgramUnderTest(), installed);
  return installed;
}

struct LineCase {
  const char* what;
  // The command line, from the program's path and the message's, both as
  // Windows names them.
  std::string (*line)(const std::string& program, const std::string& message);
};

class HostCommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(HostCommandLine, ConvertsTheMessage) {
  if (Launcher().empty() || TestRunner().empty())
    GTEST_SKIP() << "a command line written whole is Windows' own: run under Wine (scripts/test-windows.sh)";
  ScratchStation st(kFoldersAbove);
  MakeHealthy(st);
  const std::string program = InstallProgram(st);
  st.WriteText("mail/x63.msg", Personal("Gr\xFC\xDF" "e ^.htm", "hello\n"));
  ScratchStation::ProgramRun run;
  run.program = Launcher();
  const std::string line = GetParam().line(OnDriveZ(program), OnDriveZ(st.Path("mail/x63.msg")));
  run.arguments = {OnDriveZ(program), line};
  run.working_folder = st.home();
  ASSERT_EQ(st.Start(run), 0) << line;
  const std::string page = st.ReadText("mail/x63.msg");
  EXPECT_NE(page.find("<H1>Gr\xFC\xDF" "e </H1>"), std::string::npos) << line << "\n" << st.LastJournalLine();
  EXPECT_NE(st.LastJournalLine().find("  x63.msg  converted: "), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    HostForms, HostCommandLine,
    ::testing::Values(
        LineCase{"program quoted", [](const std::string& p, const std::string& m) { return "\"" + p + "\" " + m + " x"; }},
        LineCase{"program unquoted with blanks",
                 [](const std::string& p, const std::string& m) { return p + " " + m + " x"; }},
        LineCase{"program unquoted, message quoted",
                 [](const std::string& p, const std::string& m) { return p + " \"" + m + "\" x"; }},
        LineCase{"program in other letters",
                 [](const std::string& p, const std::string& m) {
                   std::string upper = p;
                   for (char& c : upper)
                     if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                   return upper + " " + m + " x";
                 }},
        LineCase{"program as a bare name",
                 [](const std::string&, const std::string& m) { return "vellumix.exe " + m + " x"; }},
        LineCase{"program named apart", [](const std::string&, const std::string& m) { return m + " x"; }},
        LineCase{"program named apart, message quoted",
                 [](const std::string&, const std::string& m) { return "\"" + m + "\" x"; }},
        LineCase{"program named apart, nothing after the message",
                 [](const std::string&, const std::string& m) { return "\"" + m + "\""; }}),
    NameFromWhat());

// A line the run cannot make a message of still leaves its journal line,
// with the command line, in the journal beside the program: the folder the
// run took for a station has none.
TEST(HostCommandLine, ALineWithNoMessageIsJournaledBesideTheProgram) {
  ScratchStation st(kFoldersAbove);
  MakeHealthy(st);
  const std::string program = InstallProgram(st);
  ScratchStation elsewhere;
  elsewhere.MakeFolder("start");  // where the host starts it: no station
  ScratchStation::ProgramRun run;
  const bool whole_line = !Launcher().empty() && !TestRunner().empty();
  if (whole_line) {
    run.program = Launcher();
    run.arguments = {OnDriveZ(program), "\"" + OnDriveZ(program) + "\" no such message x"};
  } else {
    run.program = program;
    run.arguments = {"no", "such", "message", "x"};
  }
  run.working_folder = elsewhere.Path("start");
  ASSERT_EQ(st.Start(run), 0);
  const std::string line = st.LastJournalLine();
  EXPECT_NE(line.find("  no such message  message unreadable: "), std::string::npos) << line;
  EXPECT_NE(line.find("(the command line was \"no such message x\")"), std::string::npos) << line;
  EXPECT_EQ(elsewhere.List("start"), std::vector<std::string>{}) << "the run wrote where it was started";
}

}  // namespace
}  // namespace vellumix::testing
