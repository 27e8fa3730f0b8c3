// What vellumix-check foretells of a message is what the run then does, on
// stations where the two once disagreed: the check runs on one copy of the
// station, the real program on another, and nothing is promised that the
// run does not do.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host_names.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

bool Tells(const CheckRun& run, std::string_view words) {
  return Unwrapped(run.output).find(words) != std::string::npos;
}

// A run that leaves its message as it came promises no page, no report, no
// copy, no plain-text copy, no announcement.
void ExpectNothingPromised(const CheckRun& run) {
  EXPECT_FALSE(Tells(run, "receives ")) << run.output;
  EXPECT_FALSE(Tells(run, "the page replaces the message")) << run.output;
  EXPECT_FALSE(Tells(run, "announces ")) << run.output;
  EXPECT_FALSE(Tells(run, "queued in mail\\send")) << run.output;
  EXPECT_FALSE(Tells(run, "Nothing needs attention.")) << run.output;
}

// Follow-ups are written before the page goes out and thrown away when one
// cannot be: with mail\send missing, the report and the copy for
// mail\receive are never posted, and the check must not promise them.
TEST(CheckPromises, NoFollowUpIsPromisedWhenALaterOneCannotBeWritten) {
  ScratchStation checked, ran;
  for (const ScratchStation* st : {&checked, &ran}) {
    MakeHealthy(*st);
    Settings(*st, "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\n");
    st->Remove("mail/send");
    st->WriteText("mail/x.msg", Message("B", "ALL", "@WW", "Club news ^.htm", "1_X", "news\n"));
  }
  CheckRun run = RunCheck(checked, {checked.home(), checked.Path("mail/x.msg")});
  EXPECT_EQ(run.status, 1) << run.output;
  ExpectNothingPromised(run);
  EXPECT_TRUE(Tells(run, "! mail\\send\\: missing, so the bulletin again as plain text, marked ^.txt (ASCII) cannot "
                         "be written: the message goes out unconverted. What to do: make the folder mail\\send\\."))
      << run.output;

  const std::string message = ran.ReadText("mail/x.msg");
  ASSERT_EQ(ran.Run(), 0);
  EXPECT_EQ(ran.ReadText("mail/x.msg"), message);
  EXPECT_EQ(ran.List("mail/receive"), std::vector<std::string>{});
}

#ifndef _WIN32
// Both programs copied into a folder without the encoder library beside
// them: the check foretells a failed announcement, and the run queues
// nothing.
TEST(CheckPromises, NoAnnouncementIsPromisedWithoutTheEncoder) {
  ScratchStation checked, ran, bin;
  const std::string check_copy = bin.Path(std::string(platform::LastPathElement(CheckProgramUnderTest())));
  const std::string run_copy = bin.Path(std::string(platform::LastPathElement(ProgramUnderTest())));
  fs::copy_file(CheckProgramUnderTest(), check_copy);
  fs::copy_file(ProgramUnderTest(), run_copy);
  for (const ScratchStation* st : {&checked, &ran}) {
    MakeHealthy(*st);
    st->WriteText("pub/club/CLUBLOGS.ZIP", "zip");
    st->WriteText("pub/club/FILENAME.LST", "CLUBLOGS.ZIP Club logs\n");
    st->WriteText("mail/x.msg",
                  Personal("logs", " go_7+. 001 of 002 CLUBLOGS.ZIP 0006144 0064 096 (7PLUS v2.2) \n(code)\n"
                                   " stop_7+. (CLUBLOGS.P01/02)\n"));
  }
  CheckRun run = RunCheck(checked, {checked.home(), checked.Path("mail/x.msg")}, "", check_copy);
  EXPECT_EQ(run.status, 1) << run.output;
  ExpectNothingPromised(run);
  const std::string library = ProgramUnderTest().ends_with(".exe") ? "QUAIL7PL.DLL" : "libquail7pl.so";
  // The library is named by its file, with the system's words and where it
  // must lie.
  const std::string not_there = library == "QUAIL7PL.DLL" ? "" : "cannot open shared object file";
  EXPECT_TRUE(Tells(run, "! " + library + ": the encoder library does not load: " + not_there)) << run.output;
  EXPECT_TRUE(Tells(run, "it must lie beside the program, as "));
  EXPECT_TRUE(Tells(run, library + ": nothing is queued. What to do: copy " + library +
                             " from the Vellumix package into the folder that holds the program"))
      << run.output;

  ScratchStation::ProgramRun program;
  program.arguments = {ran.Path("mail/x.msg")};
  program.program = run_copy;
  program.working_folder = bin.home();
  ASSERT_EQ(ran.Start(program), 0);
  EXPECT_EQ(ran.List("mail/send"), std::vector<std::string>{});
  // Read back from the journal, the run's end leads to the same step.
  CheckRun review = RunCheck(ran, {ran.home()}, "", check_copy);
  EXPECT_EQ(review.status, 1) << review.output;
  EXPECT_TRUE(Tells(review, "! SERVERS\\SEND\\VELLUMIX.LOG:1: x.msg at ")) << review.output;
  EXPECT_TRUE(Tells(review, library + ": the encoder library does not load: " + not_there)) << review.output;
  EXPECT_TRUE(Tells(review, "nothing is queued. What to do: copy " + library +
                                " from the Vellumix package into the folder that holds the program"))
      << review.output;
}

// A file under the encoder library's name that is no library (a download
// cut short, a text file) is told in the system's own words: the loader's
// on POSIX, FormatMessageW's on Windows.
TEST(CheckPromises, AnEncoderThatIsNoLibraryIsToldInTheSystemsWords) {
  ScratchStation st, bin;
  MakeHealthy(st);
  const std::string check_copy = bin.Path(std::string(platform::LastPathElement(CheckProgramUnderTest())));
  fs::copy_file(CheckProgramUnderTest(), check_copy);
  const bool windows = check_copy.ends_with(".exe");
  const std::string library = windows ? "QUAIL7PL.DLL" : "libquail7pl.so";
  bin.WriteBytes(library, std::string(20, '-') + " not a library at all, but a page of text " + std::string(200, '-') + "\r\n");
  CheckRun review = RunCheck(st, {st.home()}, "", check_copy);
  EXPECT_EQ(review.status, 1) << review.output;
  EXPECT_TRUE(Tells(review, "! " + library + ": the encoder library does not load: ")) << review.output;
  // Words of the system's, not the layer's silence.
  EXPECT_FALSE(Tells(review, "does not load: no 7plus")) << review.output;
  if (!windows) {
    EXPECT_TRUE(Tells(review, "does not load: invalid ELF header")) << review.output;
  }
  // It lies where it must: it is the file that is wrong, and one finding
  // says so (no second one for its version).
  EXPECT_TRUE(Tells(review, " is there, but is not the library of this package")) << review.output;
  EXPECT_NE(review.output.find("\n1 finding needs attention"), std::string::npos) << review.output;
}
#endif

// The host always puts a blank and more after the message's path, so a home
// whose name holds a blank reaches the run whole: no warning, and the run
// converts the message as foretold.
TEST(CheckPromises, AHomeWithABlankInItsNameIsNoFault) {
  ScratchStation checked("Corvina/c21 y"), ran("Corvina/c21 y");
  for (const ScratchStation* st : {&checked, &ran}) {
    MakeHealthy(*st);
    st->WriteText("mail/x.msg", Personal("Hi ^.htm"));
  }
  ScratchStation outside;
  CheckRun run = RunCheck(checked, {checked.home(), checked.Path("mail/x.msg"), "--page", outside.Path("page")});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Tells(run, "the page replaces the message")) << run.output;
  EXPECT_TRUE(Unwrapped(run.output).ends_with("\nNothing needs attention.\n")) << run.output;
  CheckRun review = RunCheck(checked, {checked.home()});
  EXPECT_EQ(review.status, 0) << review.output;

  ASSERT_EQ(ran.RunWithArguments({ran.Path("mail/x.msg"), "0"}), 0);
  EXPECT_EQ(ran.ReadBytes("mail/x.msg"), outside.ReadBytes("page"));
}

}  // namespace
}  // namespace vellumix::testing
