// A scratch Corvina home folder for one test, and a way to run the real
// program on a message in it.
#ifndef VELLUMIX_TESTS_SUPPORT_SCRATCH_STATION_H_
#define VELLUMIX_TESTS_SUPPORT_SCRATCH_STATION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/own_file_names.h"
#include "tests/support/test_clock.h"

namespace vellumix::testing {

class ScratchStation {
 public:
  // Creates the home folder with mail/send, mail/receive, template and
  // SERVERS/SEND, and a PERSONAL.TXT for the call sign N0CALL. The home is
  // the scratch folder itself, or `folders_above` ("Program Files/Corvina")
  // made inside it.
  explicit ScratchStation(std::string_view folders_above = "");
  ~ScratchStation();
  ScratchStation(const ScratchStation&) = delete;
  ScratchStation& operator=(const ScratchStation&) = delete;

  // The home folder, ending with "/".
  const std::string& home() const { return home_; }
  // A path under the home folder; "\" in `relative` is taken as "/".
  std::string Path(std::string_view relative) const;

  // Writes `text` with every "\n" stored as CR LF, as the host writes.
  void WriteText(std::string_view relative, std::string_view text) const;
  void WriteBytes(std::string_view relative, std::string_view bytes) const;
  std::string ReadBytes(std::string_view relative) const;
  // The file with CR LF read back as "\n".
  std::string ReadText(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  void MakeFolder(std::string_view relative) const;
  void Remove(std::string_view relative) const;
  // The names in a folder, sorted.
  std::vector<std::string> List(std::string_view relative) const;
  // The last line of the run journal, without its line end: why the last
  // run ended, for a test to show when a run did not do what it expected.
  std::string LastJournalLine() const;
  // Every file of the temporary pattern in the station, by relative path:
  // what a run left half made.
  std::vector<std::string> PendingFiles() const;
  // Every intent record in the station, by relative path: work a run cut
  // off had committed to, which the next run finishes.
  std::vector<std::string> IntentRecords() const;
  // Whether `path`, as the program named it, is a file of the temporary
  // pattern in the folder `relative` ("" for the home folder).
  bool IsPendingIn(std::string_view path, std::string_view relative) const;

  // Runs the program on the message at `message` (relative), under faketime
  // at `clock` (TZ=UTC), with `extra_args` appended after a blank as the
  // host does. Returns the exit status. VELLUMIX_TEST_EXE and
  // VELLUMIX_TEST_RUNNER run another build instead (vellumix.exe under Wine).
  int Run(std::string_view message = "mail/x.msg", std::string_view clock = kTestClock) const;
  // Runs the program with the given command-line arguments, as they stand.
  int RunWithArguments(const std::vector<std::string>& arguments,
                       std::string_view clock = kTestClock) const;

  // The most general run: `program` (the program under test when empty)
  // started by `runner` (VELLUMIX_TEST_RUNNER when unset; none when empty)
  // from `working_folder` (the test's own when empty).
  struct ProgramRun {
    std::vector<std::string> arguments;
    std::string clock = std::string(kTestClock);
    std::string program;
    std::optional<std::string> runner;
    std::string working_folder;
    // Without faketime, so that the process started is the program itself
    // (a test that kills it must hit the program, not a wrapper).
    bool fake_clock = true;
    // Where the program's standard output goes; the test's own when empty.
    std::string output_file;
  };
  int Start(const ProgramRun& run) const;
  // Starts the run without waiting for it; Wait gives its exit status.
  long Spawn(const ProgramRun& run) const;
  static int Wait(long process);

 private:
  std::vector<std::string> FilesNamed(platform::OwnFile kind) const;

  std::string scratch_;  // the folder the test made, removed with all in it
  std::string home_;
};

// The program the tests run: VELLUMIX_TEST_EXE may name another build of it
// (vellumix.exe), run by VELLUMIX_TEST_RUNNER (Wine's loader).
std::string ProgramUnderTest();
// The loader VELLUMIX_TEST_RUNNER names (Wine's), or "" when the program
// under test runs by itself.
std::string TestRunner();
// The program as built beside the tests, whatever VELLUMIX_TEST_EXE says.
std::string ProgramAsBuilt();

// vellumix-check as built beside the program under test: VELLUMIX_TEST_CHECK_EXE
// may name another build of it (vellumix-check.exe).
std::string CheckProgramUnderTest();

// A message file's text: five header lines, then the body.
std::string Message(std::string_view type, std::string_view to, std::string_view address,
                    std::string_view subject, std::string_view mid, std::string_view body);
// A personal message to DL1ABC @DB0ABC with the given subject.
std::string Personal(std::string_view subject, std::string_view body = "hello\n");

// Writes the station's settings file, SERVERS/SEND/VELLUMIX.INI.
void Settings(const ScratchStation& st, std::string_view text);

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_SCRATCH_STATION_H_
