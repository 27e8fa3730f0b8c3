// Every system call of a 7plus publishing run made to fail in turn: the
// message always goes out as it came, mail\send holds the whole information
// message or nothing, and no work file stays in TEMP.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/run_message.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"
#include "tests/support/sevenplus_decoder.h"

namespace vellumix::testing {
namespace {

void PrepareStation(const ScratchStation& st) {
  st.MakeFolder("TEMP");
  st.MakeFolder("pub/a");
  st.WriteText("packet.ini", "PUB_DIR=" + st.Path("pub") + "\n");
  st.WriteBytes("pub/a/file.zip", "zip bytes");
  // Every station's file has the same time, so that every run's info file
  // is the same.
  ASSERT_TRUE(platform::SetLastWriteTime(st.Path("pub/a/file.zip"), {1773705600, 0}));
  st.WriteText("pub/a/FILENAME.LST", "file.zip Holiday pictures\n");
  st.WriteText("mail/x.msg", Message("P", "DL1ABC", "", "file.zip", "12_AB",
                                     " go_7+. 001 of 002 file.zip 0000009 0040 001\ncode\n stop_7+.\n"));
}

struct Fault {
  int at = -1;
  std::string call;
  std::string path;
};

// Runs in-process with system call number `fault.at` failing (none for
// -1); returns how many calls the run made.
int RunWithFault(const ScratchStation& st, Fault& fault) {
  int count = 0;
  const std::string cwd = platform::CurrentFolder().value_or("");
  {
    FixedClock clock;
    SystemCallFaults faults([&](std::string_view call, std::string_view path) {
      if (count++ != fault.at) return false;
      fault.call = std::string(call);
      fault.path = std::string(path);
      return true;
    });
    RunVellumix(st.Path("mail/x.msg"));
  }
  platform::SetCurrentFolder(cwd);
  return count;
}

// The queued messages by name, each as its text up to the encoding and the
// info file decoded from it (the encoding's stop line carries the real time
// the info file was written, which differs from run to run).
std::map<std::string, std::string> QueuedMessages(const ScratchStation& st) {
  std::map<std::string, std::string> files;
  for (const std::string& name : st.List("mail/send")) {
    const std::string text = st.ReadBytes("mail/send/" + name);
    const DecodedSevenPlus code = DecodeSevenPlus(text);
    files[name] = text.substr(0, text.find(" go_7+")) + (code.error.empty() ? code.bytes : code.error);
  }
  return files;
}

TEST(SevenPlusFaults, EachFailingSystemCallLeavesNoWorkFilesAndNoPartialMessage) {
  ScratchStation reference;
  PrepareStation(reference);
  const std::string message = reference.ReadBytes("mail/x.msg");
  Fault none;
  const int calls = RunWithFault(reference, none);
  const auto queued = QueuedMessages(reference);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_NE(queued.begin()->second.find("\r\n\r\nFILE.ZIP\r\nHoliday pictures\r\na\r\n"), std::string::npos)
      << queued.begin()->second;
  EXPECT_EQ(reference.List("TEMP"), std::vector<std::string>{});
  ASSERT_GT(calls, 5);

  for (int at = 0; at < calls; ++at) {
    ScratchStation st;
    PrepareStation(st);
    Fault fault;
    fault.at = at;
    RunWithFault(st, fault);
    const std::string where = "fault at call " + std::to_string(at) + " (" + fault.call + ") on " + fault.path;
    EXPECT_EQ(st.ReadBytes("mail/x.msg"), message) << where;
    EXPECT_EQ(st.List("mail/receive"), std::vector<std::string>{}) << where;
    const auto send = QueuedMessages(st);
    EXPECT_TRUE(send.empty() || send == queued) << where << "\n" << ::testing::PrintToString(send) << "\n" << ::testing::PrintToString(queued);
    // Only a work file whose removal was refused may stay behind.
    for (const std::string& name : st.List("TEMP"))
      EXPECT_TRUE(fault.call == kDeleteCall && fault.path == name) << where << " left TEMP/" << name;
  }
}

}  // namespace
}  // namespace vellumix::testing
