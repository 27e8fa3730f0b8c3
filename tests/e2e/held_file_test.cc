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
#include <string>

#include "driver/run.h"
#include "platform/platform.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSubject = "Hi ^.htm";

RunEnd RunOn(const ScratchStation& st) {
  RunState state;
  FormMessagePath(state, st.Path("mail/x.msg"));
  return RunMessage(state);
}

#ifndef _WIN32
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
    EXPECT_NE(end.detail.find("could not be put in place of the message: " + st.Path("mail/x.msg") + ": " +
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
#endif

}  // namespace
}  // namespace vellumix::testing
