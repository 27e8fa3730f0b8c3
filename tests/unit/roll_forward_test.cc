// Intent records: what a run cut off at each step of a commit leaves, and
// what the next run makes of it; records that are not whole or lead
// elsewhere; and what the record does when its run ends early.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/pending_file.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "station/mail_files.h"
#include "station/host_text.h"
#include "station/roll_forward.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {


class RollForward : public ::testing::Test {
 protected:
  RollForward() {
    home = Station{st.home()};
    st.WriteText("mail/x.msg", "the message\n");
  }

  PendingMail Mail(MailFolder folder, const std::string& text) {
    std::optional<PendingMail> mail = PrepareMailFile(home, folder, [&](platform::OutputStream& out) { out.Write(text); });
    EXPECT_TRUE(mail);
    return std::move(mail.value());  // throws, failing the test, when there is none
  }

  platform::PendingFile Page() {
    platform::PendingFile page = platform::PendingFile::CreateIn(st.home() + "mail/");
    page.out().Write("the page\n");
    EXPECT_TRUE(page.Finish());
    return page;
  }

  // From here on every call fails, as in a run killed at this point.
  void Kill() {
    faults.emplace([](std::string_view, std::string_view) { return true; });
  }

  // The next run's turn.
  bool Finish() {
    faults.reset();
    return FinishInterruptedWork(Station{st.home()});
  }

  std::vector<std::string> Texts(const std::string& folder) {
    std::vector<std::string> texts;
    for (const std::string& name : st.List(folder)) texts.push_back(st.ReadText(folder + "/" + name));
    return texts;
  }

  FixedClock clock;
  // The failing calls of the moment, if any; none is left for the next test.
  std::optional<SystemCallFaults> faults;
  ScratchStation st;
  Station home;
};

// The steps of a page's commit, killed after each: the follow-ups go out
// once when the page went out, and never when it did not.
struct PageKill {
  const char* what;
  int steps;  // 0: the record written; 1: the page in place; 2, 3: follow-ups posted
};

class RollForwardPageKilled : public RollForward, public ::testing::WithParamInterface<PageKill> {};

TEST_P(RollForwardPageKilled, AtEachStep) {
  const PageKill& c = GetParam();
  {
    platform::PendingFile page = Page();
    std::vector<PendingMail> follow_ups;
    for (const char* text : {"report\n", "copy\n"}) follow_ups.push_back(Mail(MailFolder::kReceive, text));
    follow_ups.push_back(Mail(MailFolder::kSend, "resend\n"));
    IntentRecord record = IntentRecord::ForPage(home, page, follow_ups);
    ASSERT_TRUE(record.written());
    std::int32_t counter = NameClockAt(kTestClockSeconds);
    if (c.steps >= 1) {
      ASSERT_TRUE(page.CommitReplacing(st.Path("mail/x.msg")));
    }
    for (int posted = 0; posted + 2 <= c.steps; ++posted) {
      ASSERT_TRUE(PostMailFile(home, counter, follow_ups[posted]));
    }
    Kill();
  }
  faults.reset();
  ASSERT_EQ(st.IntentRecords().size(), 1u);
  EXPECT_TRUE(Finish());

  const bool went_out = c.steps >= 1;
  EXPECT_EQ(st.ReadText("mail/x.msg"), went_out ? "the page\n" : "the message\n");
  const std::vector<std::string> expected =
      went_out ? std::vector<std::string>{"report\n", "copy\n"} : std::vector<std::string>{};
  EXPECT_EQ(Texts("mail/receive"), expected);
  EXPECT_EQ(st.List("mail/send").size(), went_out ? 1u : 0u);
  EXPECT_TRUE(st.IntentRecords().empty());
  // A page that did not go out leaves its files to the sweep of leftovers.
  EXPECT_EQ(st.PendingFiles().size(), went_out ? 0u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Steps, RollForwardPageKilled,
                         ::testing::Values(PageKill{"before the page replaced the message", 0},
                                           PageKill{"after the page went out", 1},
                                           PageKill{"after the first follow-up", 2}, PageKill{"after both", 3}),
                         NameFromWhat());

// A library move killed after each step: the next run posts the report
// and deletes the source only when the library holds the whole file.
TEST_F(RollForward, ALibraryMoveKilledAtEachStep) {
  struct Case {
    const char* what;
    int steps;  // 0: the record written; 1: the copy in place; 2: the report posted; 3: the source deleted
  };
  for (const Case& c : {Case{"before the copy took its name", 0}, Case{"after the copy took its name", 1},
                        Case{"after the report", 2}, Case{"after the source went", 3}}) {
    SCOPED_TRACE(c.what);
    ScratchStation station;
    home = Station{station.home()};
    station.WriteBytes("7decode/a b.gif", "picture");
    station.MakeFolder("htmlib");
    const std::string source = station.home() + "7decode\\a b.gif";
    const std::string target = station.home() + "htmlib\\a b.gif";
    {
      platform::PendingFile copy = platform::PendingFile::CreateIn(station.home() + "htmlib/", platform::Mode::kBinary);
      copy.out().Write("picture");
      ASSERT_TRUE(copy.Finish());
      std::optional<PendingMail> report =
          PrepareMailFile(home, MailFolder::kReceive, [](platform::OutputStream& out) { out.Write("moved\n"); });
      IntentRecord record = IntentRecord::ForRelocation(Station{station.home()}, copy, source, target, &*report);
      ASSERT_TRUE(record.written());
      std::int32_t counter = NameClockAt(kTestClockSeconds);
      if (c.steps >= 1) {
        ASSERT_EQ(copy.CommitNoReplace(target), platform::MoveResult::kMoved);
      }
      if (c.steps >= 2) {
        ASSERT_TRUE(PostMailFile(home, counter, *report));
      }
      if (c.steps >= 3) RemoveMovedSource(source);
      Kill();
    }
    faults.reset();
    EXPECT_TRUE(FinishInterruptedWork(Station{station.home()}));

    const bool moved = c.steps >= 1;
    EXPECT_EQ(station.Exists("7decode/a b.gif"), !moved);
    EXPECT_EQ(station.Exists("htmlib/a b.gif"), moved);
    EXPECT_EQ(station.List("mail/receive").size(), moved ? 1u : 0u);
    EXPECT_TRUE(station.IntentRecords().empty());
  }
}

// A record judges by what it names: a library file that is not the
// source's copy keeps the source, and a record that is not whole, or names
// what lies elsewhere, is removed with nothing done. The check's reading of
// each (ReadIntentRecord) is the run's.
TEST_F(RollForward, RecordsThatMustNotBeActedOn) {
  struct Case {
    const char* what;
    std::string record;
    IntentRecordReading reading = IntentRecordReading::kNotWhole;
  };
  const std::string report = "post receive ~vx1-2.tmp\n";
  const Case cases[] = {
      {"the library file is another", "Vellumix intent record\nmove 7decode\\a.gif\ninto htmlib\\other.gif\n" + report + "end\n",
       IntentRecordReading::kLibraryMove},
      {"no end", "Vellumix intent record\npage ~vx1-1.tmp\n" + report},
      {"cut inside a line", "Vellumix intent record\npage ~vx1-1.tmp\npost rec"},
      {"no heading", "page ~vx1-1.tmp\n" + report + "end\n"},
      {"a page and a move",
       "Vellumix intent record\npage ~vx1-1.tmp\nmove 7decode\\a.gif\ninto htmlib\\a.gif\n" + report + "end\n"},
      {"a move without its target", "Vellumix intent record\nmove 7decode\\a.gif\n" + report + "end\n"},
      {"a source outside the station", "Vellumix intent record\nmove ../a.gif\ninto htmlib\\a.gif\n" + report + "end\n"},
#ifndef _WIN32  // no file can take a device's name there
      {"a source on a device", "Vellumix intent record\nmove 7decode\\COM1.gif\ninto htmlib\\a.gif\n" + report + "end\n"},
#endif
      {"a folder of another kind", "Vellumix intent record\npage ~vx1-1.tmp\npost outbox ~vx1-2.tmp\nend\n"},
      {"a page named by a path", "Vellumix intent record\npage mail\\~vx1-1.tmp\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchStation station;
    station.WriteBytes("7decode/a.gif", "picture");
#ifndef _WIN32
    station.WriteBytes("7decode/COM1.gif", "picture");
#endif
    station.WriteBytes("htmlib/a.gif", "picture");
    station.WriteBytes("htmlib/other.gif", "another picture");
    station.WriteBytes("a.gif", "picture");
    station.WriteBytes("mail/~vx1-2.tmp", "report\n");
    station.WriteBytes("mail/~vx1-9.rec", c.record);
    platform::Result<IntentRecordReading> reading = ReadIntentRecord(station.Path("mail/~vx1-9.rec"));
    ASSERT_TRUE(reading) << reading.error().Describe();
    EXPECT_EQ(*reading, c.reading);
    EXPECT_TRUE(FinishInterruptedWork(Station{station.home()}));
    EXPECT_TRUE(station.Exists("7decode/a.gif"));
#ifndef _WIN32
    EXPECT_TRUE(station.Exists("7decode/COM1.gif"));
#endif
    EXPECT_TRUE(station.Exists("a.gif"));
    EXPECT_TRUE(station.List("mail/receive").empty());
    EXPECT_TRUE(station.List("mail/send").empty());
    EXPECT_TRUE(station.IntentRecords().empty());
  }
}

// A record that cannot be read keeps everything as it is: its follow-ups
// might be due, so they must not be swept.
TEST_F(RollForward, ARecordThatCannotBeReadKeepsEverything) {
  platform::PendingFile page = Page();
  std::vector<PendingMail> follow_ups;
  follow_ups.push_back(Mail(MailFolder::kReceive, "report\n"));
  IntentRecord record = IntentRecord::ForPage(Station{st.home()}, page, follow_ups);
  ASSERT_TRUE(page.CommitReplacing(st.Path("mail/x.msg")));
  Kill();
  record = IntentRecord();
  follow_ups.clear();
  faults.emplace([](std::string_view call, std::string_view path) {
    return call == kOpenCall && path.ends_with(".rec");
  });
  EXPECT_FALSE(FinishInterruptedWork(Station{st.home()}));
  EXPECT_EQ(st.IntentRecords().size(), 1u);
  EXPECT_EQ(st.PendingFiles().size(), 1u);
  // The check reads it as the run does, and is told why it cannot.
  const std::string record_path = st.Path(st.IntentRecords().front());
  platform::Result<IntentRecordReading> refused = ReadIntentRecord(record_path);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().words.empty());
  faults.reset();
  platform::Result<IntentRecordReading> read = ReadIntentRecord(record_path);
  ASSERT_TRUE(read) << read.error().Describe();
  EXPECT_EQ(*read, IntentRecordReading::kPage);
  // Once it can be read, the follow-up goes out.
  EXPECT_TRUE(Finish());
  EXPECT_EQ(Texts("mail/receive"), std::vector<std::string>{"report\n"});
  EXPECT_TRUE(st.IntentRecords().empty());
}

// When the run ends early, the record goes before the files it names; one
// that cannot be removed keeps the page, so that it still reads as "not
// gone out". After the commit it stays, and so do the follow-ups not yet
// posted: the next run posts them.
struct EarlyEnd {
  const char* what;
  bool committed;
  bool record_undeletable;
};

class RollForwardEarlyEnd : public RollForward, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(RollForwardEarlyEnd, KeepsWhatTheCommitPromised) {
  const EarlyEnd& c = GetParam();
  {
    platform::PendingFile page = Page();
    std::vector<PendingMail> follow_ups;
    follow_ups.push_back(Mail(MailFolder::kReceive, "report\n"));
    IntentRecord record = IntentRecord::ForPage(home, page, follow_ups);
    if (c.committed) {
      ASSERT_TRUE(page.CommitReplacing(st.Path("mail/x.msg")));
    }
    faults.emplace([&](std::string_view call, std::string_view path) {
      return c.record_undeletable && call == kDeleteCall && path.ends_with(".rec");
    });
  }
  faults.reset();
  if (!c.committed && !c.record_undeletable) {
    EXPECT_TRUE(st.IntentRecords().empty());
    EXPECT_TRUE(st.PendingFiles().empty());
  } else {
    EXPECT_EQ(st.IntentRecords().size(), 1u);
    EXPECT_EQ(st.PendingFiles().size(), 1u);  // the page, or the report
  }
  EXPECT_TRUE(Finish());
  EXPECT_EQ(st.List("mail/receive").size(), c.committed ? 1u : 0u);
  EXPECT_TRUE(st.IntentRecords().empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, RollForwardEarlyEnd,
                         ::testing::Values(EarlyEnd{"before the commit", false, false},
                                           EarlyEnd{"before the commit, the record not removable", false, true},
                                           EarlyEnd{"after the commit", true, false}),
                         NameFromWhat());

}  // namespace
}  // namespace vellumix::testing
