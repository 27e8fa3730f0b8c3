// A pending file is real only once committed: removed otherwise, never put
// over a file by CommitNoReplace, and never committed after a failed sync
// or close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pending_file.h"
#include "platform/test_seams.h"
#include "tests/support/read_only_file.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vellumix::platform {
namespace {

using vellumix::testing::ReadOnlyFile;
using vellumix::testing::ScratchStation;

// Leaves an open, uncommitted pending file in the station's mail folder, so each test decides how
// it ends. The result must not outlive the station, whose folder holds it; the callers declare the
// station first, so the file is destroyed before it. The check is an EXPECT because a gtest ASSERT
// cannot return from a function that yields a value.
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
    // The inner block ends the file's life while the station still stands, so the folder can be
    // inspected after the destructor has run.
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
  // The text goes in with a bare LF and lies on disk with CR LF, so the bytes are compared here;
  // ReadText gives the same line back with LF alone.
  EXPECT_EQ(st.ReadBytes("mail/x.msg"), "new\r\n");
  EXPECT_TRUE(st.PendingFiles().empty());
}

TEST(PendingFile, CommitNoReplaceNeverReplacesAndStaysPending) {
  ScratchStation st;
  st.WriteText("mail/x.msg", "old\n");
  {
    PendingFile file = Written(st, "new\n");
    // A taken name has its own result, apart from kFailed: the pending file is still whole and the
    // caller may try again under another name, as the second call does.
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

// Three failing calls by two ways to commit make six rounds, each on a fresh station so that no
// round sees another's files.
TEST(PendingFile, AFailedSyncOrCloseMakesCommitFailAndLeavesNoFile) {
  for (std::string_view failing : {vellumix::testing::kFlushCall, vellumix::testing::kCloseCall,
                                   vellumix::testing::kWriteCall}) {
    SCOPED_TRACE(failing);
    for (bool replacing : {true, false}) {
      ScratchStation st;
      {
        PendingFile file = Written(st, "text\n");
        // Set only after Written has returned, so creating the file and handing it the text go
        // undisturbed and the failure has to surface in the commit. Declared after the file, the
        // fault is also lifted before the file's destructor runs, so the removal itself meets no
        // fault.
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

// What a replacing move would meet, asked without changing anything:
// the code a refusal carries is the move's own, and CommitInPlaceOf is
// refused alike, the old file and its folder left as they were.
TEST(PendingFile, CommitInPlaceOfIsRefusedWhereTheMoveWouldBe) {
#ifdef _WIN32
  constexpr int kFolderThere = 5;  // ERROR_ACCESS_DENIED, what MoveFileExW answers
#else
  constexpr int kFolderThere = EISDIR;  // what rename() answers
#endif
  {
    SCOPED_TRACE("nothing there");
    ScratchStation st;
    EXPECT_TRUE(MayPutInPlace(st.Path("mail/x.log")));
    PendingFile file = Written(st, "new\n");
    EXPECT_TRUE(file.CommitInPlaceOf(st.Path("mail/x.log")));
    EXPECT_EQ(st.ReadText("mail/x.log"), "new\n");
  }
  {
    SCOPED_TRACE("a folder there");
    ScratchStation st;
    st.MakeFolder("mail/x.log");
    const Status may = MayPutInPlace(st.Path("mail/x.log"));
    ASSERT_FALSE(may);
    EXPECT_EQ(may.error().code, kFolderThere);
    // The words must be the system's own for that code, so a refusal found by asking reads like
    // one from a real move.
    EXPECT_EQ(may.error().words, SystemErrorOf(kFolderThere, "").words);
    {
      PendingFile file = Written(st, "new\n");
      const Status put = file.CommitInPlaceOf(st.Path("mail/x.log"));
      EXPECT_FALSE(put);
      EXPECT_EQ(put.error().code, kFolderThere);
    }
    EXPECT_TRUE(IsFolder(st.Path("mail/x.log")));
    EXPECT_TRUE(st.PendingFiles().empty());
  }
  {
    SCOPED_TRACE("a read-only file there");
    ScratchStation st;
    st.WriteText("mail/x.log", "old\n");
    ReadOnlyFile read_only(st.Path("mail/x.log"));
    // The skip leaves the whole test, but the two cases above have already run by then.
    if (!read_only.made()) GTEST_SKIP() << "no read-only file can be had here";
    const Status may = MayPutInPlace(st.Path("mail/x.log"));
    ASSERT_FALSE(may);
    // The code for a read-only file is not fixed here, only that there is one. Without this check,
    // two zero codes would satisfy the comparison with the commit's code below.
    EXPECT_NE(may.error().code, 0);
    EXPECT_EQ(may.error().words, SystemErrorOf(may.error().code, "").words);
    {
      PendingFile file = Written(st, "new\n");
      const Status put = file.CommitInPlaceOf(st.Path("mail/x.log"));
      EXPECT_FALSE(put);
      EXPECT_EQ(put.error().code, may.error().code);
    }
    EXPECT_EQ(st.ReadText("mail/x.log"), "old\n");
    EXPECT_TRUE(st.PendingFiles().empty());
    // Mended, the file is replaced.
    read_only.Undo();
    PendingFile file = Written(st, "new\n");
    EXPECT_TRUE(file.CommitInPlaceOf(st.Path("mail/x.log")));
    EXPECT_EQ(st.ReadText("mail/x.log"), "new\n");
  }
}

#ifndef _WIN32
// The mask drops the file type bits: a regular file's 0100640 gives 0640. A failed stat gives 0,
// which equals none of the modes tested, so a missing file cannot pass.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A file put in place of another keeps the other's mode, whatever the
// new file was made with.
TEST(PendingFile, CommitInPlaceOfKeepsTheOldFilesMode) {
  // The modes lie on both sides of what a usual umask leaves. Under umask 022, a file merely
  // created with 0664 would end as 0644, so the old mode has to be set on the new file explicitly.
  for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0604}}) {
    ScratchStation st;
    st.WriteText("mail/x.log", "old\n");
    ASSERT_EQ(chmod(st.Path("mail/x.log").c_str(), mode), 0);
    PendingFile file = Written(st, "new\n");
    ASSERT_TRUE(file.CommitInPlaceOf(st.Path("mail/x.log"))) << std::oct << mode;
    EXPECT_EQ(ModeOf(st.Path("mail/x.log")), mode) << std::oct << mode;
    EXPECT_EQ(st.ReadText("mail/x.log"), "new\n");
  }
}
#else
// The operator's hidden and system marks stay; the new file is marked for
// the next backup.
TEST(PendingFile, CommitInPlaceOfKeepsTheOldFilesMarks) {
  ScratchStation st;
  st.WriteText("mail/x.log", "old\n");
  // This sets exactly these two marks and so clears the archive mark: the one found after the
  // commit must have come with the new file.
  ASSERT_TRUE(SetFileAttributesA(st.Path("mail/x.log").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  PendingFile file = Written(st, "new\n");
  ASSERT_TRUE(file.CommitInPlaceOf(st.Path("mail/x.log")));
  const DWORD attributes = GetFileAttributesA(st.Path("mail/x.log").c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(st.ReadText("mail/x.log"), "new\n");
  SetFileAttributesA(st.Path("mail/x.log").c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

}  // namespace
}  // namespace vellumix::platform
