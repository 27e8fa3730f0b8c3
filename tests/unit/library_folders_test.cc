// The log upkeep's view of the library and arrival folders: each folder
// listed once, with the same answers as asking the system for each path.
#include <gtest/gtest.h>

#include "driver/disk_effects.h"
#include "library/library_folders.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {


TEST(LibraryFolders, AnswersAsTheSystemDoesForEverySpelling) {
  ScratchStation st;
  st.WriteBytes("htmlib/Logo.GIF", "x");
  st.WriteBytes("htmlib/.hidden.gif", "x");
  st.WriteBytes("htmlib/sub/deep.gif", "x");
  const std::string lib = st.home() + "htmlib\\";
  LibraryFolders folders;
  for (const std::string& path :
       {lib + "logo.gif", lib + "LOGO.gif", lib + ".hidden.gif", lib + "SUB/deep.gif", lib + "missing.gif",
        st.home() + "HTMLIB/./Logo.GIF", lib + "sub", lib + "nosub/x.gif", lib + "logo.gif/x", lib + "COM1.GIF",
        st.home() + "htmlib/sub/../Logo.gif", st.home() + "nofolder\\a.gif"})
    EXPECT_EQ(folders.Has(path), platform::Exists(path)) << path;
}

TEST(LibraryFolders, EachFolderIsListedOnce) {
  ScratchStation st;
  for (int i = 0; i < 50; ++i) st.WriteBytes("htmlib/f" + std::to_string(i) + ".gif", "x");
  // The calls one listing of the folder takes.
  const std::string library = platform::FoldedPath(st.home() + "htmlib");
  int one_listing = 0;
  {
    SystemCallFaults count_calls([&](std::string_view call, std::string_view path) {
      if (call == kListCall && platform::FoldedPath(path) == library) ++one_listing;
      return false;
    });
    ASSERT_TRUE(platform::ListFolder(st.home() + "htmlib\\"));
  }
  platform::testing::ForgetFolderListings();
  int listing_calls = 0;
  int found = 0;
  {
    SystemCallFaults count_calls([&](std::string_view call, std::string_view path) {
      if (call == kListCall && platform::FoldedPath(path) == library) ++listing_calls;
      return false;
    });
    LibraryFolders folders;
    for (int i = 0; i < 100; ++i) found += folders.Has(st.home() + "HTMLIB\\F" + std::to_string(i) + ".GIF");
  }
  EXPECT_EQ(found, 50);
  EXPECT_GT(one_listing, 0);
  EXPECT_EQ(listing_calls, one_listing);
}

TEST(LibraryFolders, KeepsWhatTheRunNotes) {
  ScratchStation st;
  st.MakeFolder("htmlib");
  LibraryFolders folders;
  const std::string path = st.home() + "htmlib\\new.gif";
  EXPECT_FALSE(folders.Has(path));
  st.WriteBytes("htmlib/new.gif", "x");
  // Listed once: a file the run did not note is not seen...
  EXPECT_FALSE(folders.Has(path));
  // ...and one it noted is, under any spelling.
  folders.Note(path, true);
  EXPECT_TRUE(folders.Has(st.home() + "HTMLIB/./NEW.gif"));
  folders.Note(path, false);
  EXPECT_FALSE(folders.Has(path));
}

TEST(LibraryFolders, AnUnlistableFolderIsAskedNameByName) {
  ScratchStation st;
  st.WriteBytes("htmlib/a.gif", "x");
  SystemCallFaults no_listing([](std::string_view call, std::string_view) { return call == kListCall; });
  LibraryFolders folders;
  // Without a listing no other case is found: the name as written is.
  EXPECT_TRUE(folders.Has(st.home() + "htmlib\\a.gif"));
  EXPECT_FALSE(folders.Has(st.home() + "htmlib\\b.gif"));
}

// A run's listing removes what a killed run left half made; a review's
// (no removal given) leaves it, and neither counts it as a library file.
TEST(LibraryFolders, RemovesWhatAKilledRunLeftHalfMadeOnlyForARun) {
  DiskEffects disk;
  const struct {
    const char* who;
    LibraryFolders::LeftoverRemoval removal;
    std::vector<std::string> left;
  } cases[] = {
      {"run", [&](const std::string& path) { disk.RemoveLeftover(path); }, {"a.gif", "~keep.tmp"}},
      {"review", nullptr, {"a.gif", "~keep.tmp", "~vx1f2-3.tmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    ScratchStation st;
    st.WriteBytes("htmlib/a.gif", "x");
    st.WriteBytes("htmlib/~vx1f2-3.tmp", "half a picture");
    st.WriteBytes("htmlib/~keep.tmp", "not ours");
    LibraryFolders folders(c.removal);
    EXPECT_TRUE(folders.Has(st.home() + "htmlib\\a.gif"));
    EXPECT_FALSE(folders.Has(st.home() + "htmlib\\~vx1f2-3.tmp"));
    EXPECT_EQ(st.List("htmlib"), c.left);
  }
}

}  // namespace
}  // namespace vellumix::testing
