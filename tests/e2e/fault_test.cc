// Every system call of a conversion made to fail in turn: the message is
// either untouched or replaced by the whole page, and the mail folders hold
// only whole messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>

#include "driver/run_message.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {

void PrepareStation(ScratchStation& st, const std::string& message) {
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\n");
  st.WriteText("template/blank00.htm", "<P>$TEXT</P>$FRAG\n");
  st.WriteText("template/FRAG.VLX", "<I>$MYCALL</I>\n");
  st.WriteText("mail/x.msg", message);
}

// Runs in-process with the `fail_at`-th system call failing (none for -1);
// returns how many calls the run made.
int RunWithFault(const ScratchStation& st, int fail_at) {
  int count = 0;
  FixedClock clock;
  SystemCallFaults faults([&](std::string_view, std::string_view path) {
    // A fragment that cannot be read is a missing fragment: the page is
    // whole without it, so no call on it is made to fail here.
    if (path.ends_with(".VLX")) return false;
    return count++ == fail_at;
  });
  RunVellumix(st.Path("mail/x.msg"));
  return count;
}

std::map<std::string, std::string> Folder(const ScratchStation& st, const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : st.List(folder)) files[name] = st.ReadBytes(folder + "/" + name);
  return files;
}

TEST(Faults, EachFailingSystemCallLeavesWholeFilesOnly) {
  const std::string message = Message("B", "ALL", "", "News ^.htm", "12_AB", "Hello\n> quote\n");
  ScratchStation reference;
  PrepareStation(reference, message);
  int calls = RunWithFault(reference, -1);
  const std::string page = reference.ReadBytes("mail/x.msg");
  ASSERT_NE(page, reference.ReadBytes("nothing"));
  const auto receive = Folder(reference, "mail/receive");
  const auto send = Folder(reference, "mail/send");
  ASSERT_EQ(receive.size(), 2u);
  ASSERT_EQ(send.size(), 1u);
  ASSERT_GT(calls, 10);

  for (int fail_at = 0; fail_at < calls; ++fail_at) {
    ScratchStation st;
    PrepareStation(st, message);
    RunWithFault(st, fail_at);
    std::string now = st.ReadText("mail/x.msg");
    EXPECT_TRUE(now == message || st.ReadBytes("mail/x.msg") == page) << "fault at call " << fail_at;
    // A follow-up that could not be posted after the page went out waits,
    // with the record that names it, for the next run to post.
    EXPECT_TRUE(st.PendingFiles().empty() || !st.IntentRecords().empty()) << "fault at call " << fail_at;
    for (const auto& [folder, expected] : {std::pair{"mail/receive", receive}, std::pair{"mail/send", send}}) {
      for (const auto& [name, content] : Folder(st, folder)) {
        auto it = expected.find(name);
        EXPECT_TRUE(it != expected.end() && it->second == content)
            << "fault at call " << fail_at << " left " << folder << "/" << name;
      }
    }
    // A record whose removal failed is the next run's to finish.
    st.WriteText("mail/y.msg", Message("P", "A", "", "s ^.txt", "2", "not converted\n"));
    RunVellumix(st.Path("mail/y.msg"));
    EXPECT_TRUE(st.IntentRecords().empty()) << "fault at call " << fail_at;
    EXPECT_TRUE(st.PendingFiles().empty()) << "fault at call " << fail_at;
  }
}

// A page that cannot be written whole, or cannot take the message's place,
// leaves the message as it came, and nothing goes out that tells of it.
TEST(Faults, AFailedPageKeepsTheMessage) {
  struct Case {
    const char* what;
    std::string body;
    std::function<bool(const ScratchStation&, std::string_view call, std::string_view path)> fails;
  };
  const Case cases[] = {
      {"the page cannot be written", std::string(200000, 'x'),
       [](const ScratchStation& st, std::string_view call, std::string_view path) {
         return call == kWriteCall && st.IsPendingIn(path, "mail");
       }},
      {"the page cannot replace the message", "body\n",
       [](const ScratchStation&, std::string_view call, std::string_view) { return call == kReplaceCall; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = Message("P", "A", "", "s ^.htm", "1", c.body);
    ScratchStation st;
    PrepareStation(st, message);
    {
      SystemCallFaults faults([&](std::string_view call, std::string_view path) { return c.fails(st, call, path); });
      RunVellumix(st.Path("mail/x.msg"));
    }
    EXPECT_EQ(st.ReadText("mail/x.msg"), message);
    EXPECT_TRUE(st.PendingFiles().empty());
    EXPECT_TRUE(st.List("mail/receive").empty());
    EXPECT_TRUE(st.List("mail/send").empty());
  }
}

#ifndef _WIN32
// A folder that is there but takes no new file (no write permission, which
// the superuser never meets, so the system's answer is made here): the
// message goes out as it came, and the journal names the folder.
TEST(Faults, AFolderThatTakesNoNewFileIsNamed) {
  struct Case {
    const char* folder;
    std::string message;
    const char* journal;
  };
  const Case cases[] = {
      {"mail/receive", Message("P", "A", "", "s ^.htm", "1", "body\n"),
       "follow-up not written: mail\\receive\\: takes no new file: permission denied, so a \"Vellumix Report\""},
      {"TEMP", Message("P", "A", "", "logs", "1", " go_7+. 001 of 001 LOGS.ZIP 0000003 (7PLUS)\nx\n stop_7+.\n"),
       "announcement failed: TEMP\\: takes no new file: permission denied: nothing is announced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ScratchStation st;
    PrepareStation(st, c.message);
    st.WriteText("packet.ini", "PUB_DIR=pub\n");
    st.MakeFolder("TEMP");
    st.WriteText("htmlib/LOGS.ZIP", "zip");
    st.WriteText("htmlib/FILENAME.LST", "LOGS.ZIP logs\n");
    {
      SystemCallFaults faults;
      platform::testing::SetSystemCallRule([&](std::string_view call, std::string_view path) {
        std::string folder(platform::WithoutTrailingSeparators(path));
        std::replace(folder.begin(), folder.end(), '\\', '/');
        return call == "access" && folder.ends_with(c.folder) ? EACCES : 0;
      });
      RunVellumix(st.Path("mail/x.msg"));
    }
    EXPECT_EQ(st.ReadText("mail/x.msg"), c.message);
    EXPECT_TRUE(st.PendingFiles().empty());
    EXPECT_TRUE(st.List("mail/send").empty());
    EXPECT_NE(st.LastJournalLine().find(c.journal), std::string::npos) << st.LastJournalLine();
  }
}
#endif

}  // namespace
}  // namespace vellumix::testing
