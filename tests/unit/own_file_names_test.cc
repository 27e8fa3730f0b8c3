// The names Vellumix gives its own files, told from each other and from
// every other name, and the sweep that removes what killed runs left.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/own_file_names.h"
#include "platform/platform.h"
#include "station/roll_forward.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

using platform::IsOwnFileName;
using platform::OwnFile;

TEST(OwnFileNames, EachKindIsToldFromTheOtherAndFromEveryOtherName) {
  struct Case {
    std::string_view name;
    bool temporary;
    bool record;
  };
  const Case cases[] = {
      {"x.msg", false, false},
      {"~vx.tmp", false, false},
      {"~vx1.tmp", true, false},
      {"~vx1f2-3.tmp", true, false},
      {"~vx1.tmp.bak", false, false},
      {"a~vx1.tmp", false, false},
      {"", false, false},
      {"~vx.rec", false, false},
      {"~vx1a-1.rec", false, true},
      {"~vx1.rec.tmp", true, false},
      {"~keep.tmp", false, false},
      // A record names its files by plain names: a path is none of them.
      {"mail\\~vx1.tmp", false, false},
      {"~vx1/~vx2.tmp", false, false},
      {"~vx1\\x.rec", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOwnFileName(c.name, OwnFile::kTemporary), c.temporary) << c.name;
    EXPECT_EQ(IsOwnFileName(c.name, OwnFile::kRecord), c.record) << c.name;
  }
}

TEST(OwnFileNames, FreshNamesAreOfTheirKindAndNeverRepeat) {
  for (OwnFile kind : {OwnFile::kTemporary, OwnFile::kRecord}) {
    const OwnFile other = kind == OwnFile::kTemporary ? OwnFile::kRecord : OwnFile::kTemporary;
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
      const std::string name = platform::FreshOwnFileName(kind);
      EXPECT_TRUE(IsOwnFileName(name, kind)) << name;
      EXPECT_FALSE(IsOwnFileName(name, other)) << name;
      EXPECT_TRUE(seen.insert(name).second) << name;
    }
  }
}

// One sweep for every caller: a run hands each temporary file to its
// removal, a review passes none; either way the listing it gives back holds
// no temporary file, and a record, a folder of such a name or another
// program's file stays and is listed.
TEST(OwnFileNames, SweepHandsOverTemporaryFilesAndListsTheRest) {
  for (const char* spelling : {"htmlib", "htmlib/", "htmlib\\"}) {
    for (bool removing : {true, false}) {
      SCOPED_TRACE(std::string(spelling) + (removing ? ", removing" : ", reviewing"));
      ScratchStation st;
      st.WriteBytes("htmlib/a.gif", "x");
      st.WriteBytes("htmlib/~vx1f2-3.tmp", "half a picture");
      st.WriteBytes("htmlib/~vx1f2-4.rec", "a record");
      st.WriteBytes("htmlib/~keep.tmp", "not ours");
      st.WriteBytes("htmlib/~vx9.tmp/inside.gif", "a folder, not a leftover");
      std::vector<std::string> handed;
      platform::LeftoverRemoval removal;
      if (removing)
        removal = [&](const std::string& path) {
          handed.push_back(path);
          EXPECT_TRUE(platform::DeleteFile(path)) << path;
        };
      auto entries = platform::SweepFolder(st.home() + spelling, removal);
      ASSERT_TRUE(entries) << entries.error().Describe();
      std::vector<std::string> listed;
      for (const platform::FolderEntry& entry : *entries) listed.push_back(entry.name);
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, (std::vector<std::string>{"a.gif", "~keep.tmp", "~vx1f2-4.rec", "~vx9.tmp"}));
      if (removing) {
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_TRUE(st.IsPendingIn(handed[0], "htmlib")) << handed[0];
        EXPECT_EQ(handed[0].find("//"), std::string::npos) << handed[0];
        EXPECT_EQ(st.List("htmlib"), (std::vector<std::string>{"a.gif", "~keep.tmp", "~vx1f2-4.rec", "~vx9.tmp"}));
      } else {
        EXPECT_TRUE(st.Exists("htmlib/~vx1f2-3.tmp"));
      }
    }
  }
}

TEST(OwnFileNames, AFolderThatCannotBeListedIsSweptOfNothingAndSaysWhy) {
  ScratchStation st;
  int handed = 0;
  auto entries = platform::SweepFolder(st.home() + "nothing\\", [&](const std::string&) { ++handed; });
  EXPECT_FALSE(entries);
  EXPECT_FALSE(entries.error().words.empty());
  EXPECT_EQ(handed, 0);
}

// The run's own sweep covers the folders it writes in, and passes over
// records (the next run finishes them) and the library, which the log
// upkeep sweeps as it lists it.
TEST(OwnFileNames, TheRunsSweepCoversItsFoldersAndLeavesRecords) {
  ScratchStation st;
  const std::vector<std::string> swept = {"~vx1.tmp", "mail/~vx2.tmp", "mail/send/~vx3.tmp",
                                          "mail/receive/~vx4.tmp", "SERVERS/SEND/~vx5.tmp"};
  for (const std::string& path : swept) st.WriteBytes(path, "half");
  st.WriteBytes("mail/~vx6.rec", "a record");
  st.WriteBytes("htmlib/~vx7.tmp", "the upkeep's");
  st.WriteBytes("mail/x.msg", "the host's");
  RemoveLeftovers(Station{st.home()});
  for (const std::string& path : swept) EXPECT_FALSE(st.Exists(path)) << path;
  EXPECT_EQ(st.PendingFiles(), std::vector<std::string>{"htmlib/~vx7.tmp"});
  EXPECT_EQ(st.IntentRecords(), std::vector<std::string>{"mail/~vx6.rec"});
  EXPECT_TRUE(st.Exists("mail/x.msg"));
}

}  // namespace
}  // namespace vellumix::testing
