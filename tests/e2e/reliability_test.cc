// The real program where a real station lives: many runs at once, runs
// killed midway, a lock held by another run, and station files that try to
// hang or misdirect it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <iostream>
#include <thread>

#include "platform/platform.h"
#include "platform/own_file_names.h"
#include "platform/test_seams.h"
#include "station/run_journal.h"
#include "tests/support/scratch_station.h"
#include "tests/support/sweep.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vellumix::testing {
namespace {

std::string Number(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", i);
  return text;
}

TEST(ManyRuns, ThirtyMessagesAtOnceEachBecomeTheirOwnPage) {
  constexpr int kRuns = 30;
  ScratchStation st;
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nSYSTEM=YES\n");
  st.WriteText("template/blank00.htm", "<P>$TO $TEXT</P><img src='../htmlib/logo.gif'>\n");
  st.WriteBytes("htmlib/logo.gif", "GIF89a");
  for (int i = 0; i < kRuns; ++i)
    st.WriteText("mail/m" + Number(i) + ".msg",
                 Message("P", "CALL" + Number(i), "", "for " + Number(i) + " ^.htm", "MID" + Number(i),
                         "only for station " + Number(i) + "\n"));
  std::vector<long> runs;
  for (int i = 0; i < kRuns; ++i) {
    ScratchStation::ProgramRun run;
    run.arguments = {st.Path("mail/m" + Number(i) + ".msg")};
    runs.push_back(st.Spawn(run));
  }
  for (long run : runs) EXPECT_EQ(ScratchStation::Wait(run), 0);

  for (int i = 0; i < kRuns; ++i) {
    const std::string page = st.ReadText("mail/m" + Number(i) + ".msg");
    EXPECT_TRUE(page.starts_with("P\nCALL" + Number(i) + "\n\nfor " + Number(i) + "  ^.htm\n")) << page;
    EXPECT_NE(page.find("<P>CALL" + Number(i) + " "), std::string::npos) << page;
    EXPECT_NE(page.find("only for station " + Number(i) + "\n"), std::string::npos) << page;
  }
  // Every report true, one for each message.
  std::set<std::string> told;
  for (const std::string& name : st.List("mail/receive")) {
    const std::string report = st.ReadText("mail/receive/" + name);
    const std::size_t at = report.find("addressed to ");
    ASSERT_NE(at, std::string::npos) << report;
    told.insert(report.substr(at + 13, 6));
  }
  EXPECT_EQ(told.size(), static_cast<std::size_t>(kRuns));
  EXPECT_EQ(st.ReadText("htmlib.log"), "logo.gif      16 Dec 26  30\n");
  EXPECT_TRUE(st.PendingFiles().empty());
  // The journal: thirty whole lines, one for each message, none torn.
  const std::string journal = st.ReadBytes("SERVERS/SEND/VELLUMIX.LOG");
  std::set<std::string> converted;
  std::size_t lines = 0;
  for (std::size_t start = 0, end; (end = journal.find("\r\n", start)) != std::string::npos; start = end + 2) {
    ++lines;
    std::optional<JournalEntry> entry = ReadJournalLine(journal.substr(start, end - start));
    ASSERT_TRUE(entry.has_value()) << journal.substr(start, end - start);
    EXPECT_EQ(OutcomeName(entry->outcome), "converted") << entry->reason;
    converted.insert(entry->message);
  }
  EXPECT_TRUE(journal.ends_with("\r\n"));
  EXPECT_EQ(lines, static_cast<std::size_t>(kRuns));
  EXPECT_EQ(converted.size(), static_cast<std::size_t>(kRuns));
}

#ifndef _WIN32

// A run that cannot have the station within its bound leaves the message
// as it came; a holder that is killed lets go at once.
TEST(StationLock, ARunWaitsForTheHolderAndAKilledHolderLetsGo) {
  ScratchStation st;
  st.WriteText("template/blank00.htm", "<P>$TEXT</P>\n");
  const std::string message = Message("P", "A", "", "s ^.htm", "1", "body\n");
  st.WriteText("mail/x.msg", message);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    platform::Result<platform::StationLock> lock = platform::StationLock::Acquire(st.home(), std::chrono::milliseconds(0));
    char held = lock ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  // Held by another run, as such: not as a refusal of the system's.
  platform::Result<platform::StationLock> waited = platform::StationLock::Acquire(st.home(), std::chrono::milliseconds(50));
  ASSERT_FALSE(waited);
  EXPECT_TRUE(platform::StationLock::HeldByAnotherRun(waited.error())) << waited.error().Describe();
  // Another spelling of the same folder is the same station.
  EXPECT_FALSE(platform::StationLock::Acquire(st.home() + "mail/..", std::chrono::milliseconds(0)));

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(platform::StationLock::Acquire(st.home(), std::chrono::milliseconds(0)));
  EXPECT_EQ(st.Run(), 0);
  EXPECT_NE(st.ReadText("mail/x.msg"), message);
  // The lock leaves nothing behind.
  EXPECT_EQ(st.List(""), (std::vector<std::string>{"PERSONAL.TXT", "SERVERS", "mail", "template"}));
  EXPECT_EQ(st.List("mail"), (std::vector<std::string>{"receive", "send", "x.msg"}));
}

// Killed anywhere in a run with a large move into the library: the library
// never holds a partial file, the mail folders hold whole messages only, and
// the next run leaves no litter.
TEST(KilledRuns, LeaveNoHalfFilesAndTheNextRunTidiesUp) {
  if (!TestRunner().empty()) GTEST_SKIP() << "a Windows process is not killed by a signal to its loader";
  // The kills are spread over the run, so a smaller picture under the
  // sanitizers, whose runs are slower, still leaves the move its share.
  const std::string picture(kSanitized ? (2 << 20) : (8 << 20), 'x');
  const std::string message = Message("B", "ALL", "", "News ^.htm", "1", "body\n");
  const int kSteps = kSanitized ? 5 : 20;
  auto prepare = [&](const ScratchStation& st) {
    // Messages to A take a template without the picture, so that the next
    // run has no move of its own to make.
    st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\n[A]\nTEMPLATE=plain.htm\n");
    st.WriteText("template/blank00.htm", "<P>$TEXT</P><img src='../htmlib/big.gif'>\n");
    st.WriteText("template/plain.htm", "<P>$TEXT</P>\n");
    st.WriteBytes("7decode/big.gif", picture);
    st.MakeFolder("htmlib");
    st.WriteText("mail/x.msg", message);
  };
  // How long a whole run takes here: the kills are spread over it.
  std::chrono::microseconds whole{0};
  {
    ScratchStation st;
    prepare(st);
    ScratchStation::ProgramRun run;
    run.arguments = {st.Path("mail/x.msg")};
    run.fake_clock = false;
    auto start = std::chrono::steady_clock::now();
    ScratchStation::Wait(st.Spawn(run));
    whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(st.Exists("htmlib/big.gif"));
  }
  int moved = 0;
  int finished = 0;
  for (int step = 0; step < kSteps; ++step) {
    const auto delay = whole * step / kSteps;
    SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us");
    ScratchStation st;
    prepare(st);
    ScratchStation::ProgramRun run;
    run.arguments = {st.Path("mail/x.msg")};
    run.fake_clock = false;
    long process = st.Spawn(run);
    std::this_thread::sleep_for(delay);
    kill(static_cast<pid_t>(process), SIGKILL);
    ScratchStation::Wait(process);

    if (st.Exists("htmlib/big.gif")) {
      ++moved;
      EXPECT_EQ(st.ReadBytes("htmlib/big.gif").size(), picture.size());
    } else {
      EXPECT_EQ(st.ReadBytes("7decode/big.gif").size(), picture.size());
    }
    const std::string now = st.ReadText("mail/x.msg");
    EXPECT_TRUE(now == message || now.find("</P>") != std::string::npos);
    for (const char* folder : {"mail/send", "mail/receive"}) {
      for (const std::string& name : st.List(folder)) {
        EXPECT_FALSE(platform::IsOwnFileName(name, platform::OwnFile::kTemporary)) << folder << "/" << name;
        const std::string text = st.ReadText(std::string(folder) + "/" + name);
        EXPECT_TRUE(text.ends_with("\n")) << folder << "/" << name;
      }
    }
    // The next run, on a message whose template links no picture, finishes
    // what the killed one had committed to and removes the rest: the
    // picture lies whole in one place, and a move it finished is told once.
    st.WriteText("mail/y.msg", Message("P", "A", "", "y ^.htm", "2", "y\n"));
    EXPECT_EQ(st.Run("mail/y.msg"), 0);
    const std::string page = st.ReadText("mail/y.msg");
    EXPECT_NE(page.find("(template plain.htm)"), std::string::npos) << page;
    EXPECT_EQ(page.find("big.gif"), std::string::npos) << page;
    EXPECT_EQ(st.IntentRecords(), std::vector<std::string>{});
    // A half copy in the library waits for a run that looks there.
    for (const std::string& path : st.PendingFiles()) EXPECT_TRUE(path.starts_with("htmlib/")) << path;
    const bool in_library = st.Exists("htmlib/big.gif");
    EXPECT_NE(in_library, st.Exists("7decode/big.gif")) << "the picture in both places or in neither";
    EXPECT_EQ(st.ReadBytes(in_library ? "htmlib/big.gif" : "7decode/big.gif"), picture);
    int reports = 0;
    for (const std::string& name : st.List("mail/receive"))
      if (st.ReadText("mail/receive/" + name).find("File relocation...") != std::string::npos) ++reports;
    EXPECT_EQ(reports, in_library ? 1 : 0);
    if (in_library) ++finished;

    // The run after, on a message that uses the library, removes the rest.
    st.WriteText("mail/z.msg", Message("B", "ALL", "", "z ^.htm", "3", "z\n"));
    EXPECT_EQ(st.Run("mail/z.msg"), 0);
    EXPECT_EQ(st.PendingFiles(), std::vector<std::string>{});
    EXPECT_EQ(st.IntentRecords(), std::vector<std::string>{});
    EXPECT_FALSE(st.Exists("7decode/big.gif"));
    EXPECT_EQ(st.ReadBytes("htmlib/big.gif"), picture);
  }
  std::cout << "runs killed after the move: " << moved << ", moved once the next run was done: " << finished
            << " of " << kSteps << " (a whole run: " << whole.count() << " us)\n";
}

TEST(HostileFiles, AFifoOrADeviceUnderAFileNameIsTakenAsMissing) {
  ScratchStation st;
  st.WriteText("template/blank00.htm", "<P>$TEXT</P>\n$PIPE\n$NULL\n");
  ASSERT_EQ(mkfifo(st.Path("template/PIPE.VLX").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", st.Path("template/NULL.VLX").c_str()), 0);
  ASSERT_EQ(mkfifo(st.Path("SERVERS/SEND/VELLUMIX.INI").c_str(), 0600), 0);
  st.WriteText("mail/x.msg", Message("P", "A", "", "s ^.htm", "1", "body\n"));
  EXPECT_EQ(st.Run(), 0);
  EXPECT_TRUE(st.ReadText("mail/x.msg").ends_with("body\n</P>\n\n\n"));
}

// Device names that no earlier check stops reach the open itself, which
// must refuse them. Here they are plain files with something to read; on
// the host they are the console, or the serial port the TNC hangs on.
TEST(HostileFiles, ADeviceNameIsRefusedAtTheOpenItself) {
  struct Case {
    const char* what;
    std::function<void(const ScratchStation&)> prepare;
    std::string message;
    std::function<void(const ScratchStation&)> check;
  };
  const std::string converted = Message("P", "A", "", "s ^.htm", "1", "body\n");
  const Case cases[] = {
      {"a fragment $COM1",
       [](const ScratchStation& st) {
         st.WriteText("template/blank00.htm", "<P>$TEXT</P>$COM1\n");
         st.WriteText("template/COM1.VLX", "from the port\n");
       },
       converted,
       [](const ScratchStation& st) {
         const std::string page = st.ReadText("mail/x.msg");
         EXPECT_TRUE(page.ends_with("body\n</P>\n")) << page;
       }},
      {"TEMPLATE=CON.htm",
       [](const ScratchStation& st) {
         st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=CON.htm\n");
         st.WriteText("template/CON.htm", "<P>from the console $TEXT</P>\n");
         st.WriteText("template/blank00.htm", "<P>$TEXT</P>\n");
       },
       converted,
       [&](const ScratchStation& st) { EXPECT_EQ(st.ReadText("mail/x.msg"), converted); }},
      {"COM1.ZIP in the public tree",
       [](const ScratchStation& st) {
         st.WriteText("packet.ini", "PUB_DIR=" + st.home() + "pub\n");
         st.MakeFolder("TEMP");
         st.WriteText("pub/files/FILENAME.LST", "COM1.ZIP the port\n");
         st.WriteBytes("pub/files/COM1.ZIP", "zip");
       },
       Message("P", "A", "", "s", "1", "go_7+. 001 of 001 COM1.ZIP 0000003\nstop_7+.\n"),
       [](const ScratchStation& st) {
         EXPECT_TRUE(st.List("mail/send").empty());
         EXPECT_TRUE(st.List("TEMP").empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchStation st;
    c.prepare(st);
    st.WriteText("mail/x.msg", c.message);
    EXPECT_EQ(st.Run(), 0);
    c.check(st);
  }
}

#endif  // _WIN32

TEST(HostileFiles, AFragmentThatNamesItselfThreeTimesEndsQuickly) {
  ScratchStation st;
  st.WriteText("template/blank00.htm", "<P>$A</P>$TEXT\n");
  st.WriteText("template/A.VLX", "a$A $A $A ");
  st.WriteText("mail/x.msg", Message("P", "A", "", "s ^.htm", "1", "body\n"));
  EXPECT_EQ(st.Run(), 0);
  const std::string page = st.ReadText("mail/x.msg");
  ASSERT_TRUE(page.ends_with("body\n\n")) << page.substr(0, 200);
  // One fragment brought in per 'a', up to the bound on the page's total.
  const std::string expanded = page.substr(page.find("<P>"), page.find("</P>") - page.find("<P>"));
  EXPECT_EQ(std::count(expanded.begin(), expanded.end(), 'a'), 1000);
}

TEST(HostileFiles, DeviceNamesAreNeverOpened) {
  ScratchStation st;
  st.WriteText("template/blank00.htm", "<img src='../htmlib/com1.gif'><img src='../htmlib/nul'>$TEXT\n");
  // On POSIX these are plain files; the host would open its serial port.
  st.WriteBytes("7decode/com1.gif", "not a picture");
  st.WriteBytes("7decode/nul", "nothing");
  st.WriteText("mail/x.msg", Message("P", "A", "", "s ^.htm", "1", "body\n"));
  EXPECT_EQ(st.Run(), 0);
  EXPECT_TRUE(st.Exists("7decode/com1.gif"));
  EXPECT_FALSE(st.Exists("htmlib/com1.gif"));
  EXPECT_FALSE(st.Exists("htmlib.log"));

  st.WriteText("packet.ini", "PUB_DIR=" + st.home() + "pub\n");
  st.MakeFolder("TEMP");
  st.WriteText("HTMLIB/FILENAME.LST", "COM1.ZIP the port\n");
  st.WriteBytes("HTMLIB/COM1.ZIP", "zip");
  st.WriteText("mail/z.msg", Message("P", "A", "", "s", "1", "go_7+. 001 of 001 COM1.ZIP 0000003\nstop_7+.\n"));
  EXPECT_EQ(st.Run("mail/z.msg"), 0);
  EXPECT_TRUE(st.List("mail/send").empty());
}

// Hidden library files count like any other (on Windows: the hidden or
// system attribute, which folder listings report; here and under Wine a
// leading dot).
TEST(HiddenFiles, AHiddenLibraryFileKeepsItsEntry) {
  ScratchStation st;
  st.WriteText("template/blank00.htm", "<img src='../htmlib/logo.gif'>$TEXT\n");
  st.WriteBytes("htmlib/logo.gif", "x");
  st.WriteBytes("htmlib/.old.gif", "x");
  st.WriteText("htmlib.log", ".old.gif 1 Jan 99 3\n");
  st.WriteText("mail/x.msg", Message("P", "A", "", "s ^.htm", "1", "body\n"));
  EXPECT_EQ(st.Run(), 0);
  EXPECT_EQ(st.ReadText("htmlib.log"), ".old.gif 1 Jan 99 3\nlogo.gif      16 Dec 26  1\n");
}

}  // namespace
}  // namespace vellumix::testing
