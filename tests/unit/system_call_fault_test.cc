// Faults at the system call itself, by name and count, and what the
// platform makes of them: the system's words and the path in every refusal,
// another try while another program holds the file, none for what a try
// cannot mend, and a no-replace move that never leaves a file under two
// names.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "platform/pending_file.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "platform/test_seams.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::platform {
namespace {

using vellumix::testing::OneStepMoveRefusal;
using vellumix::testing::ScratchStation;
using vellumix::testing::SystemCallFaults;
using Clock = std::chrono::steady_clock;

// The system call that opens a file, the error of a file another program
// holds, and errors a retry cannot mend, on this platform.
#ifdef _WIN32
constexpr const char* kOpenCall = "CreateFileW";
constexpr const char* kDeleteCall = "DeleteFileW";
constexpr int kHeld = 32;      // ERROR_SHARING_VIOLATION
constexpr int kNotFound = 2;   // ERROR_FILE_NOT_FOUND
constexpr int kDiskFull = 112; // ERROR_DISK_FULL
#else
constexpr const char* kOpenCall = "open";
constexpr const char* kDeleteCall = "unlink";
constexpr int kHeld = EBUSY;
constexpr int kNotFound = ENOENT;
constexpr int kDiskFull = ENOSPC;
#endif

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(SystemCallFault, EveryCallOfTheTableCanBeNamedAndNoOther) {
  SystemCallFaults faults;
  const std::vector<std::string> names = testing::SystemCallNames();
  EXPECT_GE(names.size(), 15u);
  for (const std::string& name : names) EXPECT_TRUE(faults.Fail(name, 1, kHeld, 0)) << name;
  EXPECT_FALSE(faults.Fail("no_such_call", 1, kHeld));
}

TEST(SystemCallFault, FailsOnlyTheCallOfItsCount) {
  ScratchStation st;
  st.WriteText("a.txt", "a\n");
  SystemCallFaults faults;
  ASSERT_TRUE(faults.Fail(kOpenCall, 2, kNotFound));
  EXPECT_TRUE(File::OpenForReading(st.Path("a.txt")).is_open());
  File second = File::OpenForReading(st.Path("a.txt"));
  EXPECT_FALSE(second.is_open());
  EXPECT_EQ(second.error().code, kNotFound);
  EXPECT_TRUE(File::OpenForReading(st.Path("a.txt")).is_open());
}

// The words are the system's, made to stand inside a sentence, and name
// the file as the caller did.
TEST(SystemCallFault, ARefusalCarriesTheSystemsWordsAndThePath) {
  ScratchStation st;
  const std::string missing = st.Path("mail/none.msg");
  File file = File::OpenForReading(missing);
  ASSERT_FALSE(file.is_open());
  const SystemError& error = file.error();
  EXPECT_EQ(error.code, kNotFound);
  EXPECT_EQ(error.path, missing);
  ASSERT_FALSE(error.words.empty());
  EXPECT_FALSE(error.words.front() >= 'A' && error.words.front() <= 'Z') << error.words;
  EXPECT_NE(error.words.back(), '.');
  EXPECT_EQ(error.Describe(), missing + ": " + error.words);
  EXPECT_EQ(SystemErrorOf(kNotFound, missing).words, error.words);

  Status deleted = DeleteFile(missing);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(deleted.error().words, error.words);
  Result<std::vector<FolderEntry>> listed = ListFolder(st.Path("nowhere/"));
  EXPECT_FALSE(listed.has_value());
  // Windows tells a missing folder by a code of its own (the path, not the file, is not found).
  EXPECT_NE(listed.error().code, 0);
  EXPECT_FALSE(listed.error().words.empty());
  EXPECT_EQ(listed.error().path, st.Path("nowhere/"));
}

TEST(SystemCallFault, AFullDiskIsToldInTheSystemsWords) {
  ScratchStation st;
  SystemCallFaults faults;
#ifdef _WIN32
  ASSERT_TRUE(faults.Fail("WriteFile", 1, kDiskFull));
#else
  ASSERT_TRUE(faults.Fail("write", 1, kDiskFull));
#endif
  PendingFile file = PendingFile::CreateIn(st.home() + "mail/");
  ASSERT_TRUE(file.is_open());
  file.out().Write("page\n");
  Status finished = file.Finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().code, kDiskFull);
  EXPECT_EQ(finished.error().words, SystemErrorOf(kDiskFull, "").words);
  EXPECT_NE(finished.Describe().find(file.path()), std::string::npos) << finished.Describe();
}

// A hold shorter than the bound costs only the wait; errors a retry
// cannot mend are told at once.
struct HeldCase {
  const char* what;
  int error;
  int refusals;
  bool opens;
  double at_least_seconds;
  double at_most_seconds;
};

class HeldFile : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldFile, IsTriedAgainWithinTheBound) {
  const HeldCase& c = GetParam();
  ScratchStation st;
  st.WriteText("mail/x.msg", "text\n");
  SystemCallFaults faults;
  ASSERT_TRUE(faults.Fail(kOpenCall, 1, c.error, c.refusals));
  const Clock::time_point start = Clock::now();
  File file = File::OpenForReading(st.Path("mail/x.msg"));
  const double took = SecondsSince(start);
  EXPECT_EQ(file.is_open(), c.opens);
  if (!c.opens) {
    EXPECT_EQ(file.error().code, c.error);
  }
  EXPECT_GE(took, c.at_least_seconds);
  EXPECT_LE(took, c.at_most_seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, HeldFile,
    ::testing::Values(HeldCase{"held for a few tries", kHeld, 4, true, 0.1, 1.5},
                      HeldCase{"held past the bound", kHeld, 1000, false, 2.4, 3.5},
                      HeldCase{"not found is not retried", kNotFound, 1000, false, 0.0, 0.2},
                      HeldCase{"a full disk is not retried", kDiskFull, 1000, false, 0.0, 0.2}),
    [](const ::testing::TestParamInfo<HeldCase>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST(SystemCallFault, AHeldFileIsDeletedOnceLetGo) {
  ScratchStation st;
  st.WriteText("mail/x.msg", "text\n");
  SystemCallFaults faults;
  ASSERT_TRUE(faults.Fail(kDeleteCall, 1, kHeld, 3));
  EXPECT_TRUE(DeleteFile(st.Path("mail/x.msg")));
  EXPECT_FALSE(st.Exists("mail/x.msg"));
}

// The calls of one process together wait no longer than their own bound.
TEST(SystemCallFault, AllHeldCallsOfAProcessWaitWithinOneBound) {
  ScratchStation st;
  st.WriteText("mail/x.msg", "text\n");
  SystemCallFaults faults;
  ASSERT_TRUE(faults.Fail(kOpenCall, 1, kHeld, 100000));
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(File::OpenForReading(st.Path("mail/x.msg")).is_open());
  EXPECT_LE(SecondsSince(start), 5.0);
}

#ifndef _WIN32
// On a file system without a one-step no-replace move, the move is a link
// and then an unlink. Should the unlink fail, the file must not stay under
// both names, where it would be posted twice: the move is undone, told as a
// failure in the system's words, and the file stays under its first name.
TEST(SystemCallFault, AMoveWhoseUnlinkFailsAfterItsLinkLeavesOneName) {
  ScratchStation st;
  st.WriteText("mail/~vx1-1.tmp", "mail file\n");
  OneStepMoveRefusal fallback;
  SystemCallFaults faults;
  ASSERT_TRUE(faults.Fail("unlink", 1, EIO));
  MoveStatus moved = MoveNoReplace(st.Path("mail/~vx1-1.tmp"), st.Path("mail/send/1.msg"));
  EXPECT_EQ(moved.result, MoveResult::kFailed);
  EXPECT_EQ(moved.error.code, EIO);
  EXPECT_EQ(moved.error.path, st.Path("mail/send/1.msg"));
  EXPECT_EQ(moved.error.words, SystemErrorOf(EIO, "").words);
  EXPECT_TRUE(st.Exists("mail/~vx1-1.tmp"));
  EXPECT_FALSE(st.Exists("mail/send/1.msg"));
}

// The same move with its link and unlink made: both names never last.
TEST(SystemCallFault, AMoveByLinkAndUnlinkLeavesTheNewNameAlone) {
  ScratchStation st;
  st.WriteText("mail/~vx1-1.tmp", "mail file\n");
  OneStepMoveRefusal fallback;
  EXPECT_EQ(MoveNoReplace(st.Path("mail/~vx1-1.tmp"), st.Path("mail/send/1.msg")), MoveResult::kMoved);
  EXPECT_FALSE(st.Exists("mail/~vx1-1.tmp"));
  EXPECT_EQ(st.ReadText("mail/send/1.msg"), "mail file\n");
}

// A pending mail file posted by that move: the failure reaches its caller
// with the words, and the file stays pending (removed as it goes).
TEST(SystemCallFault, APendingFileWhoseMoveFailsHalfwayIsNotCommitted) {
  ScratchStation st;
  OneStepMoveRefusal fallback;
  {
    PendingFile file = PendingFile::CreateIn(st.home() + "mail/");
    file.out().Write("mail file\n");
    SystemCallFaults faults;
    // The first unlink after the link is the source's.
    ASSERT_TRUE(faults.Fail("unlink", 1, EIO));
    MoveStatus moved = file.CommitNoReplace(st.Path("mail/send/1.msg"));
    EXPECT_EQ(moved.result, MoveResult::kFailed);
    EXPECT_FALSE(file.committed());
    EXPECT_EQ(file.error().code, EIO);
  }
  EXPECT_TRUE(st.PendingFiles().empty());
  EXPECT_FALSE(st.Exists("mail/send/1.msg"));
}
#endif

}  // namespace
}  // namespace vellumix::platform
