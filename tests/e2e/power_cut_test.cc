// A full run (page, report, copy, re-send, a library move, the log) cut off
// at every system call in turn, as a power cut would: data not yet flushed
// is lost, moves and deletions not yet flushed in their folder are undone,
// and nothing happens after the cut. Whatever the point, the station holds
// whole files only, and the next run finishes what the cut-off run had
// committed to and leaves no litter.
#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "driver/run_message.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "station/run_journal.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"
#include "tests/support/sweep.h"

namespace vellumix::testing {
namespace {

const std::string kPicture(70000, 'p');  // more than one write
const std::string kMessage = Message("B", "ALL", "", "News ^.htm", "12_AB", "Hello\n> quote\n");
const std::string kLog = "old.gif       1 Jan 99  7\ngone.gif      1 Jan 99  2\n";

// A journal just past its limit: the run trims it, and the cut may fall
// inside the trimming too.
std::string FullJournal() {
  std::string journal;
  for (int i = 0; journal.size() <= kJournalLimit; ++i)
    journal += "2026-12-15 09:00:00  old" + std::to_string(i) + ".msg  converted: mail\\old.msg: converted: the page "
               "replaced the message\r\n";
  return journal;
}

void PrepareStation(const ScratchStation& st) {
  st.WriteBytes("SERVERS/SEND/VELLUMIX.LOG", FullJournal());
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\n");
  st.WriteText("template/blank00.htm", "<P>$TEXT</P><img src='../htmlib/pic.gif'><img src='../htmlib/old.gif'>\n");
  st.WriteBytes("htmlib/old.gif", "old");
  st.WriteBytes("7decode/pic.gif", kPicture);
  st.WriteText("htmlib.log", kLog);
  st.WriteText("mail/x.msg", kMessage);
}

// The files of a folder, the station's own home written as HOME/ in them
// (a relocation report names its paths).
std::map<std::string, std::string> Folder(const ScratchStation& st, const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : st.List(folder)) {
    std::string content = st.ReadBytes(folder + "/" + name);
    for (std::size_t at; (at = content.find(st.home())) != std::string::npos;) content.replace(at, st.home().size(), "HOME/");
    files[name] = content;
  }
  return files;
}

// How a run is cut off: killed, every call done so far lasting; or by a
// power cut, which also undoes what was not yet flushed.
enum class Cut { kKill, kPower };

// Runs in-process; from the `cut_at`-th system call on (none for -1),
// every call fails. Returns how many calls the run made.
int RunCutAt(const ScratchStation& st, int cut_at, Cut cut = Cut::kPower) {
  int count = 0;
  const bool power_cut = cut_at >= 0 && cut == Cut::kPower;
  FixedClock clock;
  if (power_cut) platform::testing::StartPowerJournal();
  {
    SystemCallFaults cut_off([&](std::string_view, std::string_view) { return count++ >= cut_at && cut_at >= 0; });
    RunVellumix(st.Path("mail/x.msg"));
  }
  if (power_cut) platform::testing::CutPower();
  return count;
}

// The next run on the station, whole: a message that is converted too (its
// own report and copy) and uses the library. In-process like the cut runs,
// so that the Windows test binary, which cannot start the program, still
// tries the Windows platform layer's flushes and renames.
void RunNext(const ScratchStation& st) {
  st.WriteText("mail/y.msg", Message("P", "N0CALL", "", "again ^.htm", "2", "x\n"));
  FixedClock clock;
  RunVellumix(st.Path("mail/y.msg"));
}

// The journal holds whole lines only, whatever was cut; `last`, where
// given, is the message of its last line.
void ExpectTheJournalReadable(const ScratchStation& st, std::string_view last = "") {
  const std::string journal = st.Exists("SERVERS/SEND/VELLUMIX.LOG") ? st.ReadBytes("SERVERS/SEND/VELLUMIX.LOG") : "";
  EXPECT_TRUE(journal.empty() || journal.ends_with("\r\n")) << journal;
  std::string message;
  for (std::size_t start = 0, end; (end = journal.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::optional<JournalEntry> entry = ReadJournalLine(journal.substr(start, end - start));
    EXPECT_TRUE(entry.has_value()) << journal;
    if (entry) message = entry->message;
  }
  if (last.empty()) return;
  // A run that holds the station has trimmed it.
  EXPECT_EQ(message, last) << journal;
  EXPECT_LE(journal.size(), kJournalLimit);
}

// How many times each text stands in mail\receive and mail\send, whatever
// the names: a follow-up posted late may take another name.
std::map<std::string, int> MailByContent(const ScratchStation& st) {
  std::map<std::string, int> texts;
  for (const char* folder : {"mail/receive", "mail/send"})
    for (const auto& [name, content] : Folder(st, folder)) ++texts[std::string(folder) + ": " + content];
  return texts;
}

TEST(PowerCut, AtEveryCallLeavesWholeFilesOnly) {
  ScratchStation reference;
  PrepareStation(reference);
  const int calls = RunCutAt(reference, -1);
  const std::string page = reference.ReadBytes("mail/x.msg");
  const std::string log = reference.ReadBytes("htmlib.log");
  const auto receive = Folder(reference, "mail/receive");
  const auto send = Folder(reference, "mail/send");
  ASSERT_NE(reference.ReadText("mail/x.msg"), kMessage);
  ASSERT_EQ(receive.size(), 3u);  // report, copy, relocation report
  ASSERT_EQ(send.size(), 1u);
  ASSERT_EQ(reference.ReadBytes("htmlib/pic.gif"), kPicture);
  ASSERT_GT(calls, 20);
  std::cout << "a full run makes " << calls << " system calls; the power is cut at each\n";

  for (int cut_at : SweepPoints(calls, 3)) {
    SCOPED_TRACE("power cut at call " + std::to_string(cut_at));
    ScratchStation st;
    PrepareStation(st);
    RunCutAt(st, cut_at);

    const std::string now = st.ReadBytes("mail/x.msg");
    const bool converted = now == page;
    EXPECT_TRUE(converted || st.ReadText("mail/x.msg") == kMessage);
    for (const auto& [folder, expected] : {std::pair{"mail/receive", receive}, std::pair{"mail/send", send}}) {
      for (const auto& [name, content] : Folder(st, folder)) {
        auto it = expected.find(name);
        EXPECT_TRUE(it != expected.end() && it->second == content) << folder << "/" << name;
      }
    }
    // Nothing tells of a page that did not go out.
    if (!converted) {
      EXPECT_TRUE(st.List("mail/send").empty());
      EXPECT_TRUE(st.List("mail/receive").empty());
    }
    const std::string log_now = st.ReadBytes("htmlib.log");
    EXPECT_TRUE(log_now == log || st.ReadText("htmlib.log") == kLog) << log_now;
    // The picture is whole in one place at least, and never half in the library.
    const bool in_library = st.Exists("htmlib/pic.gif");
    EXPECT_EQ(st.ReadBytes(in_library ? "htmlib/pic.gif" : "7decode/pic.gif"), kPicture);

    ExpectTheJournalReadable(st);

    // The next run removes what this one left half made.
    RunNext(st);
    EXPECT_EQ(st.PendingFiles(), std::vector<std::string>{});
    EXPECT_EQ(st.IntentRecords(), std::vector<std::string>{});
    ExpectTheJournalReadable(st, "y.msg");
  }
}

// What a cut-off run had committed to, the next run finishes: after a kill
// or a power cut at every call, and a whole run after it, each follow-up of
// a page that went out stands exactly once and none of a page that did
// not; each picture lies in the library only, its report told once; no
// temporary file and no record is left.
void ExpectTheNextRunFinishesWhatTheCutLeft(Cut cut) {
  // Two pictures arrive: the second move flushes mail\, where the first
  // one's record was removed, so that only the flush of 7decode keeps the
  // first source from coming back.
  const auto prepare = [](const ScratchStation& st) {
    PrepareStation(st);
    st.WriteText("template/blank00.htm",
                 "<P>$TEXT</P><img src='../htmlib/pic.gif'><img src='../htmlib/pic2.gif'>\n");
    st.WriteBytes("7decode/pic2.gif", kPicture + "2");
  };
  ScratchStation reference;
  prepare(reference);
  const int calls = RunCutAt(reference, -1);
  const std::string page = reference.ReadBytes("mail/x.msg");
  const std::map<std::string, int> first = MailByContent(reference);
  RunNext(reference);
  const std::map<std::string, int> both = MailByContent(reference);
  // Both runs' follow-ups, and one report of each move.
  ASSERT_EQ(both.size(), 7u);
  // Without the first page: the same less its report, copy and re-send.
  std::map<std::string, int> without_first_page = both;
  for (const auto& [text, count] : first) {
    if (text.find("File relocation") != std::string::npos) continue;
    without_first_page.erase(text);
  }
  ASSERT_EQ(without_first_page.size(), 4u);

  for (int cut_at : SweepPoints(calls, 3)) {
    SCOPED_TRACE((cut == Cut::kKill ? "killed at call " : "power cut at call ") + std::to_string(cut_at));
    ScratchStation st;
    prepare(st);
    RunCutAt(st, cut_at, cut);
    ExpectTheJournalReadable(st);
    const bool converted = st.ReadBytes("mail/x.msg") == page;
    RunNext(st);
    ExpectTheJournalReadable(st, "y.msg");

    EXPECT_EQ(MailByContent(st), converted ? both : without_first_page);
    EXPECT_EQ(st.List("7decode"), std::vector<std::string>{});
    EXPECT_EQ(st.ReadBytes("htmlib/pic.gif"), kPicture);
    EXPECT_EQ(st.ReadBytes("htmlib/pic2.gif"), kPicture + "2");
    EXPECT_EQ(st.PendingFiles(), std::vector<std::string>{});
    EXPECT_EQ(st.IntentRecords(), std::vector<std::string>{});
  }
}

TEST(PowerCut, TheNextRunFinishesWhatAKillLeft) { ExpectTheNextRunFinishesWhatTheCutLeft(Cut::kKill); }
TEST(PowerCut, TheNextRunFinishesWhatAPowerCutLeft) { ExpectTheNextRunFinishesWhatTheCutLeft(Cut::kPower); }

// Each step that puts a file in place is only as good as its flush: a
// failed flush must keep the old file.
TEST(PowerCut, AFailedFlushKeepsTheOldFile) {
  for (const char* target : {"message", "log", "library", "follow-up"}) {
    SCOPED_TRACE(target);
    ScratchStation st;
    PrepareStation(st);
    const std::string folder = std::string(target) == "library" ? "htmlib"
                               : std::string(target) == "log" ? ""
                                                               : "mail";
    bool failed_once = false;
    {
      FixedClock clock;
      SystemCallFaults faults([&](std::string_view call, std::string_view path) {
        if (call != kFlushCall || !st.IsPendingIn(path, folder)) return false;
        // The page and the follow-ups both wait in mail\: the page comes first.
        if (std::string(target) == "follow-up" && !failed_once) {
          failed_once = true;
          return false;
        }
        return true;
      });
      RunVellumix(st.Path("mail/x.msg"));
    }
    const std::string what = target;
    if (what == "message" || what == "follow-up") {
      EXPECT_EQ(st.ReadText("mail/x.msg"), kMessage);
      EXPECT_TRUE(st.List("mail/receive").empty());
      EXPECT_TRUE(st.List("mail/send").empty());
    }
    if (what == "log") {
      EXPECT_EQ(st.ReadText("htmlib.log"), kLog);
    }
    if (what == "library") {
      EXPECT_FALSE(st.Exists("htmlib/pic.gif"));
      EXPECT_EQ(st.ReadBytes("7decode/pic.gif"), kPicture);
    }
    EXPECT_TRUE(st.PendingFiles().empty());
  }
}

// A file that takes the chosen name just before the move survives, and the
// message takes the next free name; this holds for follow-ups, the library
// move's report and the 7plus announcement alike (they share the drop).
TEST(NoReplace, AFileThatAppearsUnderTheChosenNameSurvives) {
  ScratchStation st;
  PrepareStation(st);
  std::vector<std::string> intruders;
  {
    FixedClock clock;
    SystemCallFaults intrude([&](std::string_view call, std::string_view path) {
      if (call == kMoveCall && (path.find("receive") != path.npos || path.find("send") != path.npos) &&
          intruders.size() < 3) {
        std::string relative(path.substr(st.home().size()));
        for (char& c : relative)
          if (c == '\\') c = '/';
        st.WriteText(relative, "another program's file\n");
        intruders.push_back(relative);
      }
      return false;
    });
    RunVellumix(st.Path("mail/x.msg"));
  }
  ASSERT_EQ(intruders.size(), 3u);
  for (const std::string& intruder : intruders) EXPECT_EQ(st.ReadText(intruder), "another program's file\n") << intruder;
  // Every follow-up still went out, each under a name of its own.
  EXPECT_EQ(st.List("mail/receive").size() + st.List("mail/send").size(), 4u + intruders.size());
}

// The follow-ups go out only with the page.
TEST(FollowUpOrder, NoneGoesOutWhenThePageDoesNot) {
  struct Case {
    const char* what;
    std::function<void(const ScratchStation&)> prepare;
    bool replacement_fails;
  };
  const Case cases[] = {
      {"the replacement fails", [](const ScratchStation&) {}, true},
      {"mail\\send is missing", [](const ScratchStation& st) { st.Remove("mail/send"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchStation st;
    PrepareStation(st);
    c.prepare(st);
    {
      FixedClock clock;
      SystemCallFaults faults([&](std::string_view call, std::string_view path) {
        return c.replacement_fails && call == kReplaceCall && path.ends_with("x.msg");
      });
      RunVellumix(st.Path("mail/x.msg"));
    }
    EXPECT_EQ(st.ReadText("mail/x.msg"), kMessage);
    EXPECT_TRUE(st.List("mail/receive").empty());
    if (st.Exists("mail/send")) {
      EXPECT_TRUE(st.List("mail/send").empty());
    }
    EXPECT_TRUE(st.PendingFiles().empty());
  }
}

}  // namespace
}  // namespace vellumix::testing
