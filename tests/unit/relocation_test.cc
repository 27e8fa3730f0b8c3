// Moving an arrived file into its library: the copy, its time, the report,
// and what each failure leaves behind.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "library/relocation.h"
#include "station/host_text.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {


// The source's last-write time, with a fraction the copy must keep as well.
constexpr platform::FileTime kSourceTime{1262347200, 123456789};  // 2010-01-01 12:00:00.123456789

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes + "\r\n\x1a\n\r" + bytes;
}

// The name of the `step`-th report tried at the test clock.
std::string ReportName(int step) {
  char name[32];
  std::snprintf(name, sizeof name, "%" PRIx32 ".txt",
                static_cast<std::uint32_t>(NameClockAt(kTestClockSeconds) + step));
  return name;
}

class Relocation : public ::testing::Test {
 protected:
  Relocation() {
    st.MakeFolder("htmlib");
    st.WriteBytes("7decode/logo.gif", AllBytes());
    platform::SetLastWriteTime(st.Path("7decode/logo.gif"), kSourceTime);
  }

  void Relocate() { RelocateLibraryFile(home, "N0CALL", source, target); }

  // The source is where it was, whole, and nothing was added anywhere.
  void ExpectNothingMoved() {
    EXPECT_EQ(st.ReadBytes("7decode/logo.gif"), AllBytes());
    EXPECT_FALSE(st.Exists("htmlib/logo.gif"));
    EXPECT_TRUE(st.List("mail/receive").empty());
  }

  FixedClock clock;
  ScratchStation st;
  Station home{st.home()};
  std::string source = st.home() + "7decode\\logo.gif";
  std::string target = st.home() + "htmlib\\logo.gif";
};

TEST_F(Relocation, MovesTheBytesKeepsTheTimeAndReports) {
  Relocate();
  EXPECT_FALSE(st.Exists("7decode/logo.gif"));
  EXPECT_EQ(st.ReadBytes("htmlib/logo.gif"), AllBytes());
  auto time = platform::LastWriteTime(st.Path("htmlib/logo.gif"));
  ASSERT_TRUE(time);
  EXPECT_EQ(time->seconds, kSourceTime.seconds);
  // Windows keeps file times in steps of 100 ns.
  EXPECT_EQ(time->nanoseconds / 100, kSourceTime.nanoseconds / 100);
  ASSERT_EQ(st.List("mail/receive"), std::vector<std::string>{ReportName(1)});
  EXPECT_EQ(st.ReadText("mail/receive/" + ReportName(1)),
            "S\nN0CALL\nSERVER\n\nVellumix report\nFile relocation...\n" + source + "\nhas been moved to\n" +
                target + "\n");
}

TEST_F(Relocation, EmptySourceGivesEmptyTarget) {
  st.WriteBytes("7decode/logo.gif", "");
  Relocate();
  EXPECT_FALSE(st.Exists("7decode/logo.gif"));
  EXPECT_EQ(st.ReadBytes("htmlib/logo.gif"), "");
  EXPECT_EQ(st.List("mail/receive").size(), 1u);
}

TEST_F(Relocation, ExistingTargetBlocksTheMove) {
  st.WriteBytes("htmlib/LOGO.GIF", "old");
  Relocate();
  EXPECT_EQ(st.ReadBytes("htmlib/LOGO.GIF"), "old");
  EXPECT_EQ(st.ReadBytes("7decode/logo.gif"), AllBytes());
  EXPECT_TRUE(st.List("mail/receive").empty());
}

TEST_F(Relocation, MissingSourceDoesNothing) {
  st.Remove("7decode/logo.gif");
  Relocate();
  EXPECT_FALSE(st.Exists("htmlib/logo.gif"));
  EXPECT_TRUE(st.List("mail/receive").empty());
}

TEST_F(Relocation, IncompleteCopyKeepsTheSourceAndRemovesThePartialTarget) {
  struct Fault {
    const char* what;
    std::string_view call;
    bool on_source;
  };
  for (const Fault& fault : {Fault{"source cannot be opened", kOpenCall, true},
                             Fault{"read error", kReadCall, true},
                             Fault{"copy cannot be created", kOpenCall, false},
                             Fault{"write error", kWriteCall, false},
                             Fault{"time cannot be set", kSetTimeCall, false},
                             Fault{"flush fails", kFlushCall, false},
                             Fault{"copy close fails", kCloseCall, false},
                             Fault{"move into place fails", kMoveCall, false}}) {
    SCOPED_TRACE(fault.what);
    {
      SystemCallFaults faults([&](std::string_view call, std::string_view p) {
        if (call != fault.call) return false;
        if (fault.on_source) return p == source;
        return fault.call == kMoveCall ? p == target : st.IsPendingIn(p, "htmlib");
      });
      Relocate();
    }
    ExpectNothingMoved();
    EXPECT_TRUE(st.PendingFiles().empty());
  }
}

TEST_F(Relocation, ReportThatCannotBeWrittenDoesNotStopTheMove) {
  // The report is the first file made in mail\; the record of the move,
  // made there next, names no report then.
  bool report_refused = false;
  SystemCallFaults faults([&](std::string_view call, std::string_view p) {
    if (call != kOpenCall || !st.IsPendingIn(p, "mail") || report_refused) return false;
    report_refused = true;
    return true;
  });
  Relocate();
  EXPECT_TRUE(report_refused);
  EXPECT_FALSE(st.Exists("7decode/logo.gif"));
  EXPECT_EQ(st.ReadBytes("htmlib/logo.gif"), AllBytes());
  EXPECT_TRUE(st.List("mail/receive").empty());
  EXPECT_TRUE(st.PendingFiles().empty());
  EXPECT_TRUE(st.IntentRecords().empty());
}

// Without a record of the move, a cut after the copy took its name could
// leave the file in both folders and lose its report: nothing moves.
TEST_F(Relocation, NoRecordNoMove) {
  SystemCallFaults faults([&](std::string_view call, std::string_view p) {
    return call == kMoveCall && p.ends_with(".rec");
  });
  Relocate();
  ExpectNothingMoved();
  EXPECT_TRUE(st.PendingFiles().empty());
  EXPECT_TRUE(st.IntentRecords().empty());
}

// A home without mail\ has nowhere to keep the record: the file stays
// where it is, and no mail folder is made for it. (A run never gets here
// on such a home: its page is made in mail\.)
TEST_F(Relocation, HomeWithoutMailFolderMovesNothing) {
  st.Remove("mail");
  Relocate();
  EXPECT_EQ(st.ReadBytes("7decode/logo.gif"), AllBytes());
  EXPECT_FALSE(st.Exists("htmlib/logo.gif"));
  EXPECT_FALSE(st.Exists("mail"));
  EXPECT_TRUE(st.PendingFiles().empty());
}

TEST_F(Relocation, ReportTakesTheFirstFreeNameAndTwoMovesTwoNames) {
  st.WriteText("mail/receive/" + ReportName(1), "taken\n");
  st.WriteText("mail/receive/" + ReportName(2), "taken\n");
  st.WriteBytes("htmstore/tune.mid", "MThd");
  Relocate();
  RelocateLibraryFile(home, "N0CALL", st.home() + "htmstore\\tune.mid", st.home() + "htmlib\\tune.mid");
  EXPECT_EQ(st.List("mail/receive"),
            (std::vector<std::string>{ReportName(1), ReportName(2), ReportName(3), ReportName(4)}));
  EXPECT_EQ(st.ReadText("mail/receive/" + ReportName(1)), "taken\n");
  EXPECT_NE(st.ReadText("mail/receive/" + ReportName(3)).find("logo.gif"), std::string::npos);
  EXPECT_NE(st.ReadText("mail/receive/" + ReportName(4)).find("tune.mid"), std::string::npos);
}

}  // namespace
}  // namespace vellumix::testing
