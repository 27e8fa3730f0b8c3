// A file another program holds, and a disk that is full, as a run meets
// them: a short hold costs nothing, a long one ends the run within its
// bound with the message as it came and no temporary file left, and the
// reason gives the system's own words.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <string>
#include <thread>

#include <signal.h>

#include "driver/run_message.h"
#include "tests/support/run_on_disk.h"
#include "platform/platform.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSubject = "Hi ^.htm";

#ifndef _WIN32
RunEnd RunOn(const ScratchStation& st) {
  RunState state = RunFor(st.Path("mail/x.msg"));
  return RunOnDisk(state);
}

// The message's replacement refused as a held file refuses it (a busy
// file here; Windows' own holds are tried under Wine, tests/windows).
struct HoldCase {
  const char* what;
  int refusals;
  Outcome outcome;
  double at_most_seconds;
};

class HeldMessage : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HeldMessage, CostsNothingBrieflyAndEndsTheRunInTimeWhenLong) {
  const HoldCase& c = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  const std::string message = Personal(kSubject);
  st.WriteText("mail/x.msg", message);
  FixedClock clock;
  SystemCallFaults faults;
  ASSERT_TRUE(faults.Fail("rename", 1, EBUSY, c.refusals));
  const Clock::time_point start = Clock::now();
  const RunEnd end = RunOn(st);
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(OutcomeName(end.outcome), OutcomeName(c.outcome)) << end.detail;
  EXPECT_LE(took, c.at_most_seconds);
  EXPECT_TRUE(st.PendingFiles().empty());
  if (c.outcome == Outcome::kConverted) {
    EXPECT_NE(st.ReadText("mail/x.msg"), message);
  } else {
    EXPECT_EQ(st.ReadText("mail/x.msg"), message);
    // The file is the run end's own; the detail gives the system's words.
    EXPECT_EQ(end.file, "mail\\x.msg");
    EXPECT_NE(end.detail.find("could not be put in place of the message: " +
                              platform::SystemErrorOf(EBUSY, "").words),
              std::string::npos)
        << end.detail;
  }
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldMessage,
                         ::testing::Values(HoldCase{"briefly", 5, Outcome::kConverted, 2.0},
                                           HoldCase{"long", 1000000, Outcome::kPageNotWhole, 5.0}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.what); });

// A small disk of its own, filled: mounting needs root, so where it cannot
// be had the test says so and is skipped.
class SmallDisk {
 public:
  SmallDisk() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellumix-disk.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const std::string mount = "mount -t tmpfs -o size=512k tmpfs '" + folder_ + "' 2>/dev/null";
    mounted_ = std::system(mount.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) std::system(("umount '" + folder_ + "'").c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& folder() const { return folder_; }

  // Takes every byte left.
  void Fill() const {
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Makes scratch folders on the small disk while it lives.
class TemporaryFolderOn {
 public:
  explicit TemporaryFolderOn(const std::string& folder) {
    if (const char* before = std::getenv("TMPDIR")) before_ = before;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderOn() {
    if (before_) {
      setenv("TMPDIR", before_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> before_;
};

TEST(FullDisk, TheMessageGoesOutAsItCameAndTheReasonSaysTheDiskIsFull) {
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (mounting needs root)";
  const std::string message = Personal(kSubject, std::string(20000, 'a') + "\n");
  RunEnd end;
  {
    std::optional<ScratchStation> st;
    {
      TemporaryFolderOn on_disk(disk.folder());
      st.emplace();
    }
    ASSERT_EQ(st->home().rfind(disk.folder(), 0), 0u) << st->home();
    MakeHealthy(*st);
    st->WriteText("mail/x.msg", message);
    disk.Fill();
    FixedClock clock;
    end = RunOn(*st);
    EXPECT_EQ(st->ReadText("mail/x.msg"), message);
    EXPECT_TRUE(st->PendingFiles().empty());
  }
  EXPECT_TRUE(IsFailure(end.outcome)) << OutcomeName(end.outcome);
  EXPECT_NE(end.detail.find(platform::SystemErrorOf(ENOSPC, "").words), std::string::npos) << end.detail;
}

// Under Wine, a small Windows program (tests/windows/hold_file.cc) holds a
// file as a scanner or a sync client does, while vellumix.exe runs. Run
// where VELLUMIX_TEST_HOLD_EXE names the holder beside VELLUMIX_TEST_RUNNER;
// skipped elsewhere.
std::string HoldProgram() {
  const char* program = std::getenv("VELLUMIX_TEST_HOLD_EXE");
  return program == nullptr ? std::string() : std::string(program);
}

// The holder, started and waited for until it holds the file; ended when
// the test is done with it.
class Hold {
 public:
  Hold(const ScratchStation& st, std::string_view relative, double seconds, std::string_view sharing)
      : ready_(st.home().substr(0, st.home().size() - 1) + ".held") {
    ScratchStation::ProgramRun run;
    run.program = HoldProgram();
    run.arguments = {st.Path(relative), std::to_string(seconds), std::string(sharing), ready_};
    run.fake_clock = false;
    process_ = st.Spawn(run);
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(ready_) && Clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    held_ = std::filesystem::exists(ready_);
  }
  ~Hold() {
    if (process_ > 0) {
      kill(static_cast<pid_t>(process_), SIGKILL);
      ScratchStation::Wait(process_);
    }
    std::error_code ignored;
    std::filesystem::remove(ready_, ignored);
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  bool held() const { return held_; }
  // Waits for the holder to let go by itself.
  int Wait() {
    int status = ScratchStation::Wait(process_);
    process_ = 0;
    return status;
  }

 private:
  std::string ready_;
  long process_ = 0;
  bool held_ = false;
};

struct WineHoldCase {
  const char* what;
  const char* held;     // relative to the home folder
  const char* sharing;  // "none" or "read"
  std::function<void(const ScratchStation&)> make;
  std::string message;
  // What shows that the run did all its work.
  std::function<void(const ScratchStation&, const std::string& message)> check;
};

void PageWentOut(const ScratchStation& st, const std::string& message) {
  EXPECT_NE(st.ReadText("mail/x.msg"), message);
}

// On the real clock: under a frozen fake clock Wine's pauses would never
// end, and the run's retries pause.
int RunOnRealClock(const ScratchStation& st) {
  ScratchStation::ProgramRun run;
  run.arguments = {st.Path("mail/x.msg")};
  run.fake_clock = false;
  return st.Start(run);
}

class HeldUnderWine : public ::testing::TestWithParam<WineHoldCase> {};

TEST_P(HeldUnderWine, ABriefHoldCostsTheRunNothing) {
  if (HoldProgram().empty() || TestRunner().empty()) GTEST_SKIP() << "runs under Wine (scripts/test-windows.sh)";
  const WineHoldCase& c = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  if (c.make) c.make(st);
  st.WriteText("mail/x.msg", c.message);
  Hold hold(st, c.held, 0.8, c.sharing);
  ASSERT_TRUE(hold.held());
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(RunOnRealClock(st), 0);
  std::printf("[ measured ] a run with %s held 0.8 s took %.2f s\n", c.held,
              std::chrono::duration<double>(Clock::now() - start).count());
  EXPECT_EQ(hold.Wait(), 0);
  c.check(st, c.message);
  EXPECT_TRUE(st.PendingFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Holds, HeldUnderWine,
    ::testing::Values(
        WineHoldCase{"message_sharing_nothing", "mail/x.msg", "none", nullptr, Personal(kSubject), PageWentOut},
        WineHoldCase{"message_sharing_reading", "mail/x.msg", "read", nullptr, Personal(kSubject), PageWentOut},
        WineHoldCase{"library_log", "htmlib.log", "read",
                     [](const ScratchStation& st) { st.WriteText("template/blank00.htm", "$DATA"); },
                     Personal(kSubject, "<IMG SRC=\"../htmlib/logo.gif\">\n"),
                     [](const ScratchStation& st, const std::string& message) {
                       PageWentOut(st, message);
                       EXPECT_NE(st.ReadText("htmlib.log").find(" 5\n"), std::string::npos) << st.ReadText("htmlib.log");
                     }},
        WineHoldCase{"picture_in_7decode", "7decode/new.gif", "none",
                     [](const ScratchStation& st) {
                       st.WriteText("template/blank00.htm", "$DATA");
                       st.WriteText("7decode/new.gif", "GIF");
                     },
                     Personal(kSubject, "<IMG SRC=\"../htmlib/new.gif\">\n"),
                     [](const ScratchStation& st, const std::string& message) {
                       PageWentOut(st, message);
                       EXPECT_TRUE(st.Exists("htmlib/new.gif"));
                       EXPECT_FALSE(st.Exists("7decode/new.gif"));
                     }},
        WineHoldCase{"template", "template/blank00.htm", "none", nullptr, Personal(kSubject), PageWentOut}),
    [](const ::testing::TestParamInfo<WineHoldCase>& info) { return std::string(info.param.what); });

// A library log held past the wait, reading shared: the message check
// tells it with the words the run then writes after its outcome, and the
// message is converted all the same.
TEST(HeldUnderWine, ALibraryLogHeldLongIsToldAndTheMessageStillConverts) {
  if (HoldProgram().empty() || TestRunner().empty()) GTEST_SKIP() << "runs under Wine (scripts/test-windows.sh)";
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("template/blank00.htm", "$DATA");
  const std::string message = Personal(kSubject, "<IMG SRC=\"../htmlib/logo.gif\">\n");
  st.WriteText("mail/x.msg", message);
  const std::string log = st.ReadBytes("htmlib.log");
  Hold hold(st, "htmlib.log", 60, "read");
  ASSERT_TRUE(hold.held());
  const CheckRun check = RunCheck(st, {st.home(), st.Path("mail/x.msg")}, "", "", false);
  EXPECT_EQ(RunOnRealClock(st), 0);
  PageWentOut(st, message);
  EXPECT_EQ(st.ReadBytes("htmlib.log"), log);
  const std::string line = st.LastJournalLine();
  const std::string note = "; but htmlib.log: cannot be written: ";
  const std::size_t at = line.find(note);
  ASSERT_NE(at, std::string::npos) << line;
  const std::string told = "! " + line.substr(at + 6) + ". What to do: see that htmlib.log is not marked "
                           "read-only and not open in another program, then check again.";
  EXPECT_NE(Unwrapped(check.output).find(told), std::string::npos) << "wanted:\n" << told << "\ngot:\n"
                                                                   << Unwrapped(check.output);
  EXPECT_EQ(check.status, 1) << check.output;
}

// A message held for long: the run gives up within its bound, and the
// message goes out as it came, with nothing left behind.
TEST(HeldUnderWine, ALongHoldOnTheMessageEndsTheRunInTime) {
  if (HoldProgram().empty() || TestRunner().empty()) GTEST_SKIP() << "runs under Wine (scripts/test-windows.sh)";
  for (const char* sharing : {"none", "read"}) {
    ScratchStation st;
    MakeHealthy(st);
    const std::string message = Personal(kSubject);
    st.WriteText("mail/x.msg", message);
    Hold hold(st, "mail/x.msg", 30, sharing);
    ASSERT_TRUE(hold.held());
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(RunOnRealClock(st), 0);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("[ measured ] a run with the message held 30 s (sharing %s) took %.2f s\n", sharing, took);
    EXPECT_LE(took, 5.0) << sharing;
    EXPECT_EQ(st.ReadText("mail/x.msg"), message) << sharing;
    EXPECT_TRUE(st.PendingFiles().empty()) << sharing;
  }
}
#endif

}  // namespace
}  // namespace vellumix::testing
