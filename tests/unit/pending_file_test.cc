// A pending file is real only once committed: removed otherwise, never put
// over a file by CommitNoReplace, and never committed after a failed sync
// or close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pending_file.h"
#include "platform/test_seams.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::platform {
namespace {

using vellumix::testing::ScratchStation;

PendingFile Written(const ScratchStation& st, std::string_view text) {
  PendingFile file = PendingFile::CreateIn(st.home() + "mail/");
  EXPECT_TRUE(file.is_open());
  file.out().Write(text);
  return file;
}

using vellumix::testing::SystemCallFaults;

TEST(PendingFile, IsRemovedUnlessCommitted) {
  ScratchStation st;
  {
    PendingFile file = Written(st, "half");
    ASSERT_EQ(st.PendingFiles().size(), 1u);
    EXPECT_TRUE(IsOwnFileName(LastPathElement(file.path()), OwnFile::kTemporary));
  }
  EXPECT_TRUE(st.PendingFiles().empty());
  EXPECT_EQ(st.List("mail"), (std::vector<std::string>{"receive", "send"}));
}

TEST(PendingFile, CommitReplacingPutsTheWholeFileInPlace) {
  ScratchStation st;
  st.WriteText("mail/x.msg", "old\n");
  {
    PendingFile file = Written(st, "new\n");
    EXPECT_TRUE(file.CommitReplacing(st.Path("mail/x.msg")));
    EXPECT_TRUE(file.committed());
  }
  EXPECT_EQ(st.ReadBytes("mail/x.msg"), "new\r\n");
  EXPECT_TRUE(st.PendingFiles().empty());
}

TEST(PendingFile, CommitNoReplaceNeverReplacesAndStaysPending) {
  ScratchStation st;
  st.WriteText("mail/x.msg", "old\n");
  {
    PendingFile file = Written(st, "new\n");
    EXPECT_EQ(file.CommitNoReplace(st.Path("mail/x.msg")), MoveResult::kTargetExists);
    EXPECT_FALSE(file.committed());
    EXPECT_EQ(st.ReadText("mail/x.msg"), "old\n");
    EXPECT_EQ(st.PendingFiles().size(), 1u);
    // Still pending: it may take another name.
    EXPECT_EQ(file.CommitNoReplace(st.Path("mail/y.msg")), MoveResult::kMoved);
    EXPECT_TRUE(file.committed());
  }
  EXPECT_EQ(st.ReadText("mail/x.msg"), "old\n");
  EXPECT_EQ(st.ReadText("mail/y.msg"), "new\n");
  EXPECT_TRUE(st.PendingFiles().empty());
}

TEST(PendingFile, AFailedSyncOrCloseMakesCommitFailAndLeavesNoFile) {
  for (std::string_view failing : {vellumix::testing::kFlushCall, vellumix::testing::kCloseCall,
                                   vellumix::testing::kWriteCall}) {
    SCOPED_TRACE(failing);
    for (bool replacing : {true, false}) {
      ScratchStation st;
      {
        PendingFile file = Written(st, "text\n");
        SystemCallFaults fault([failing](std::string_view call, std::string_view) { return call == failing; });
        if (replacing) {
          EXPECT_FALSE(file.CommitReplacing(st.Path("mail/x.msg")));
        } else {
          EXPECT_EQ(file.CommitNoReplace(st.Path("mail/x.msg")), MoveResult::kFailed);
        }
        EXPECT_FALSE(file.committed());
      }
      EXPECT_FALSE(st.Exists("mail/x.msg"));
      EXPECT_TRUE(st.PendingFiles().empty());
    }
  }
}

}  // namespace
}  // namespace vellumix::platform
