// A converted page ends its run by recording its library files: the logs in
// the home folder, files moved in from the arrival folders, reports.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

class LibraryTracking : public ::testing::Test {
 protected:
  // The page is the template as it stands, so its references are exactly
  // the ones written here.
  void WritePage(std::string_view page) {
    st.WriteText("template/blank00.htm", page);
    st.WriteText("mail/x.msg", Message("P", "DL1ABC", "", "Pictures ^.htm", "12_AB", "hi\n"));
  }
  void Convert(std::string_view page, std::string_view clock = kTestClock) {
    WritePage(page);
    ASSERT_EQ(st.Run("mail/x.msg", clock), 0);
    ASSERT_NE(st.ReadText("mail/x.msg").find("BA_21"), std::string::npos) << "the message was not converted";
  }

  ScratchStation st;
};

TEST_F(LibraryTracking, FirstUseOfALibraryFileStartsTheLog) {
  st.WriteBytes("htmlib/logo.gif", "GIF89a");
  Convert("<img src='../htmlib/logo.gif'>\n");
  EXPECT_EQ(st.ReadText("htmlib.log"), "logo.gif      16 Dec 26  1\n");
  EXPECT_FALSE(st.Exists("htmwave.log"));
  EXPECT_TRUE(st.PendingFiles().empty());
  EXPECT_TRUE(st.List("mail/receive").empty());
}

TEST_F(LibraryTracking, AFileThatIsNowhereMakesNoLog) {
  st.MakeFolder("htmlib");
  Convert("<img src='../htmlib/logo.gif'><embed src='../htmlmid/tune.mid'>\n");
  EXPECT_FALSE(st.Exists("htmlib.log"));
  EXPECT_FALSE(st.Exists("htmwave.log"));
}

TEST_F(LibraryTracking, UsesAreCountedGoneFilesDroppedAndCountsCapped) {
  for (const char* file : {"logo.gif", "big.gif", "other.gif"}) st.WriteBytes(std::string("htmlib/") + file, "x");
  st.WriteText("htmlib.log",
               "logo.gif      1 Jan 99  41\n"
               "gone.gif      1 Jan 99  3\n"
               "big.gif       1 Jan 99  999998\n"
               "other.gif     2 Feb 03  7\n");
  Convert("<img src='../htmlib/logo.gif'>\n<img src='../htmlib/big.gif'><img src='../htmlib/big.gif'>\n"
          "<img src=\"../htmlib/logo.gif\">\n");
  EXPECT_EQ(st.ReadText("htmlib.log"),
            "logo.gif      16 Dec 26  43\n"
            "big.gif       16 Dec 26  999999\n"
            "other.gif     2 Feb 03  7\n");
}

TEST_F(LibraryTracking, EntriesCarryTheDateOfTheRun) {
  const std::pair<const char*, const char*> cases[] = {
      {"1998-03-05 08:00:00", "logo.gif       5 Mar 98  1\n"},
      {"1999-12-31 23:59:59", "logo.gif      31 Dec 99  1\n"},
      {"2000-01-01 00:00:00", "logo.gif       1 Jan 00  1\n"},
      {"2009-07-14 12:00:00", "logo.gif      14 Jul 09  1\n"},
  };
  for (const auto& [clock, entry] : cases) {
    st.Remove("htmlib.log");
    st.WriteBytes("htmlib/logo.gif", "x");
    Convert("<img src='../htmlib/logo.gif'>\n", clock);
    EXPECT_EQ(st.ReadText("htmlib.log"), entry) << clock;
  }
}

TEST_F(LibraryTracking, AnArrivedFileIsMovedWithItsTimeAndReported) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(255 - i));
  bytes += "\r\n\x1a\r";
  st.WriteBytes("7decode/tune.mid", bytes);
  st.MakeFolder("htmlmid");
  const platform::FileTime kArrived{1262347201, 0};  // 2010-01-01 12:00:01
  ASSERT_TRUE(platform::SetLastWriteTime(st.Path("7decode/tune.mid"), kArrived));

  Convert("<embed src=\"../htmlmid/tune.mid\" autostart=true>\n");

  EXPECT_EQ(st.ReadText("htmwave.log"), "tune.mid      16 Dec 26  1\n");
  EXPECT_FALSE(st.Exists("htmlib.log"));
  EXPECT_FALSE(st.Exists("7decode/tune.mid"));
  EXPECT_EQ(st.ReadBytes("htmlmid/tune.mid"), bytes);
  auto time = platform::LastWriteTime(st.Path("htmlmid/tune.mid"));
  ASSERT_TRUE(time);
  EXPECT_EQ(time->seconds, kArrived.seconds);
  auto reports = st.List("mail/receive");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(st.ReadText("mail/receive/" + reports[0]),
            "S\nN0CALL\nSERVER\n\nVellumix report\nFile relocation...\n" + st.home() +
                "7decode\\tune.mid\nhas been moved to\n" + st.home() + "htmlmid\\tune.mid\n");
}

// A home without mail\ (the message elsewhere): the page is made in mail\,
// so the run cannot make it and the message goes out as it came. No move
// may happen for a page that did not go out, and the run makes no mail
// folder and leaves nothing behind.
TEST_F(LibraryTracking, AHomeWithoutMailLeavesTheMessageAndItsPictureAsTheyCame) {
  const std::string bytes("GIF89a\r\n\0\x1a\xff end", 14);
  const std::string message = Message("P", "DL1ABC", "", "Pictures ^.htm", "12_AB", "hi\n");
  st.Remove("mail");
  st.WriteText("template/blank00.htm", "<P>$TEXT</P><img src='../htmlib/pic.gif'>\n");
  st.WriteBytes("7decode/pic.gif", bytes);
  st.WriteText("post/x.msg", message);

  EXPECT_EQ(st.Run("post/x.msg"), 0);

  EXPECT_EQ(st.ReadText("post/x.msg"), message);
  EXPECT_EQ(st.ReadBytes("7decode/pic.gif"), bytes);
  EXPECT_FALSE(st.Exists("htmlib/pic.gif"));
  EXPECT_FALSE(st.Exists("htmlib.log"));
  EXPECT_FALSE(st.Exists("mail"));
  EXPECT_EQ(st.PendingFiles(), std::vector<std::string>{});
  EXPECT_EQ(st.IntentRecords(), std::vector<std::string>{});
}

TEST_F(LibraryTracking, WhereAFileIsTakenFrom) {
  // The library before 7decode before htmstore; what is not taken stays.
  st.WriteBytes("htmlib/a.gif", "library");
  st.WriteBytes("7decode/a.gif", "arrived a");
  st.WriteBytes("7decode/b.gif", "7decode b");
  st.WriteBytes("htmstore/b.gif", "htmstore b");
  st.WriteBytes("htmstore/c.gif", "htmstore c");
  Convert("<img src=../htmlib/a.gif><img src=../htmlib/b.gif><img src=../htmlib/c.gif>\n");
  EXPECT_EQ(st.ReadText("htmlib.log"),
            "a.gif         16 Dec 26  1\nb.gif         16 Dec 26  1\nc.gif         16 Dec 26  1\n");
  EXPECT_EQ(st.ReadBytes("htmlib/a.gif"), "library");
  EXPECT_EQ(st.ReadBytes("7decode/a.gif"), "arrived a");
  EXPECT_EQ(st.ReadBytes("htmlib/b.gif"), "7decode b");
  EXPECT_EQ(st.ReadBytes("htmstore/b.gif"), "htmstore b");
  EXPECT_EQ(st.ReadBytes("htmlib/c.gif"), "htmstore c");
  EXPECT_FALSE(st.Exists("htmstore/c.gif"));
  EXPECT_EQ(st.List("mail/receive").size(), 2u);
}

TEST_F(LibraryTracking, AFileThatLeftAndCameBackStartsCountingAgain) {
  st.WriteBytes("7decode/logo.gif", "new");
  st.MakeFolder("htmlib");
  st.WriteBytes("htmlib/keep.gif", "x");
  st.WriteText("htmlib.log", "logo.gif      1 Jan 99  41\nkeep.gif      1 Jan 99  2\n");
  Convert("<img src='../htmlib/logo.gif'>\n");
  EXPECT_EQ(st.ReadText("htmlib.log"), "keep.gif      1 Jan 99  2\nlogo.gif      16 Dec 26  1\n");
  EXPECT_EQ(st.ReadBytes("htmlib/logo.gif"), "new");
}

TEST_F(LibraryTracking, ScannerRules) {
  for (const char* file : {"logo.gif", "photo.jpe", "y.gif", "a.gif", "photos/cat.gif"})
    st.WriteBytes(std::string("htmlib/") + file, "x");
  for (const char* file : {"chime.mid", "x.wav", "tune.mid"}) st.WriteBytes(std::string("htmlmid/") + file, "x");
  Convert(
      // Capitals are lowered; back slashes count, and the search goes on
      // after a name.
      "<img src='../HTMLIB/Logo.GIF'><bgsound src=..\\htmlmid\\chime.mid>\n"
      // The name ends three characters after its first dot.
      "<img src=\"../htmlib/photo.jpeg\">\n"
      // htmlib is looked for first: the sound before it on the line is passed over.
      "<bgsound src='../htmlmid/x.wav'><img src='../htmlib/y.gif'>\n"
      // A tag over two lines; the second line is joined, not read again.
      "<embed src='../htmlmid/tune.mid'\nautostart=true><img src='../htmlib/a.gif'>\n"
      // Sub-folders of the library.
      "<img src='../htmlib/photos/cat.gif'>\n"
      // Two uses of one file.
      "<img src='../htmlib/a.gif'>\n");
  EXPECT_EQ(st.ReadText("htmlib.log"),
            "logo.gif      16 Dec 26  1\n"
            "photo.jpe     16 Dec 26  1\n"
            "y.gif         16 Dec 26  1\n"
            "a.gif         16 Dec 26  2\n"
            "photos/cat.gif  16 Dec 26  1\n");
  EXPECT_EQ(st.ReadText("htmwave.log"), "chime.mid     16 Dec 26  1\ntune.mid      16 Dec 26  1\n");
}

TEST_F(LibraryTracking, NamesThatLeadOutsideAreNotFollowed) {
  // "../htmlib/../secret.gif" names "../s", which from htmlib is the file s
  // in the home folder; "c:/boot.ini" names a drive.
  st.WriteBytes("htmlib/a.gif", "x");
  st.WriteBytes("s", "not a library file");
  const std::string log = "a.gif         1 Jan 99  3\ngone.gif      1 Jan 99  3\n";
  st.WriteText("htmlib.log", log);
  Convert("<img src='../htmlib/../secret.gif'>\n<img src='../htmlib/c:/boot.ini'>\n");
  EXPECT_EQ(st.ReadText("htmlib.log"), log);
  EXPECT_EQ(st.ReadBytes("s"), "not a library file");
}

TEST_F(LibraryTracking, LibraryFilesOfAMessageThatIsNotConvertedAreNotCounted) {
  st.WriteBytes("htmlib/logo.gif", "x");
  st.WriteText("template/blank00.htm", "<img src='../htmlib/logo.gif'>\n");
  const std::string message = Message("P", "DL1ABC", "", "Plain text", "12_AB", "../htmlib/logo.gif\n");
  st.WriteText("mail/x.msg", message);
  ASSERT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadText("mail/x.msg"), message);
  EXPECT_FALSE(st.Exists("htmlib.log"));
}

}  // namespace
}  // namespace vellumix::testing
