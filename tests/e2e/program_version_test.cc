// The review tells the versions of the program and the encoder library
// beside the checker, and marks a program from another package: an
// operator who copied one new file over an old install learns it here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

// Installs a package into a healthy scratch station, runs the checker from there and searches its
// findings for what it says of the program's and the library's versions. File names, and the way a
// foreign program is made, follow the suffix of the checker under test, not the system this test
// was built for. One test expects plain notes and status 0; the other replaces the program between
// install and check and expects one marked finding and status 1.
bool ForWindows() { return CheckProgramUnderTest().ends_with(".exe"); }
std::string ProgramName() { return ForWindows() ? "vellumix.exe" : "vellumix"; }
std::string LibraryName() { return ForWindows() ? "QUAIL7PL.DLL" : "libquail7pl.so"; }
std::string CheckName() { return ForWindows() ? "vellumix-check.exe" : "vellumix-check"; }

TEST(CheckVersions, ThoseOfOnePackageAreNoted) {
  ScratchStation st;
  MakeHealthy(st);
  const std::string check = InstallInSettingsFolder(st);
  CheckRun run = RunCheck(st, {st.home()}, "", check);
  EXPECT_EQ(run.status, 0) << run.output;
  // The checker wraps long findings, so a sentence can be found in one piece only once the lines
  // are joined again.
  const std::string output = Unwrapped(run.output);
  for (const std::string& file : {ProgramName(), LibraryName()})
    EXPECT_NE(output.find("  " + file + ": the "), std::string::npos) << output;
  EXPECT_NE(output.find("  " + ProgramName() + ": the program is version " VELLUMIX_VERSION ", as this check is"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("  " + LibraryName() + ": the encoder library is version " VELLUMIX_VERSION ", as this check is"),
            std::string::npos)
      << output;
}

// A program of another package: its version resource on Windows
// (tests/windows/other_version.exe, VELLUMIX_TEST_OTHER_VERSION_EXE), its
// marker on POSIX.
void PutProgramOfVersion090(const ScratchStation& st) {
  const std::string program = st.Path("SERVERS/SEND/" + ProgramName());
  // copy_file without options fails on an existing target, so the installed program has to go
  // first.
  fs::remove(program);
  if (ForWindows()) {
    const char* other = std::getenv("VELLUMIX_TEST_OTHER_VERSION_EXE");
    ASSERT_NE(other, nullptr) << "VELLUMIX_TEST_OTHER_VERSION_EXE names no program of another version";
    fs::copy_file(other, program);
  } else {
    // The length is given because the text holds NULs: without it the string would end after the 4
    // bytes of \x7F and ELF. The 30 counts the closing NUL. The literal is split so that the E is
    // not read as a third hex digit of \x7F.
    st.WriteBytes("SERVERS/SEND/" + ProgramName(), std::string("\x7F" "ELF\0\0@(#)Vellumix 0.9.0\0more", 30));
  }
}

TEST(CheckVersions, AProgramOfAnotherPackageIsMarked) {
  struct Case {
    const char* what;
    // A plain function pointer takes the named function and a lambda alike, as long as the lambda
    // captures nothing.
    void (*make)(const ScratchStation&);
    std::string said;
  };
  const Case cases[] = {
      {"an older program", PutProgramOfVersion090,
       "! " + ProgramName() + ": the program is version 0.9.0, this check " VELLUMIX_VERSION
                              ": they come from different packages and may not agree. What to do: copy " +
           ProgramName() + ", " + CheckName() + " and " + LibraryName() + " from one Vellumix package into "},
      {"a program that carries no version",
       [](const ScratchStation& st) { st.WriteBytes("SERVERS/SEND/" + ProgramName(), "MZ not ours"); },
       "! " + ProgramName() + ": the program carries no version of Vellumix"},
  };
  for (const Case& c : cases) {
    ScratchStation st;
    MakeHealthy(st);
    const std::string check = InstallInSettingsFolder(st);
    // Must come after the install, which would otherwise put the matching program back.
    c.make(st);
    CheckRun run = RunCheck(st, {st.home()}, "", check);
    EXPECT_EQ(run.status, 1) << c.what << run.output;
    EXPECT_NE(Unwrapped(run.output).find(c.said), std::string::npos) << c.what << run.output;
    EXPECT_NE(run.output.find("1 finding needs attention"), std::string::npos) << c.what << run.output;
  }
}

}  // namespace
}  // namespace vellumix::testing
