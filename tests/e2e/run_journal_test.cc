// The run journal as the operator meets it: the program leaves one whole
// line per run, vellumix-check reads the journal back, a journal that
// cannot be written changes nothing else, and a run that holds the station
// trims it to its newest lines.
#include <gtest/gtest.h>

#include <map>

#include "driver/run_message.h"
#include "platform/platform.h"
#include "station/run_journal.h"
#include "tests/support/check_run.h"
#include "tests/support/read_only_file.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

#ifdef __linux__
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vellumix::testing {
namespace {

constexpr std::string_view kJournal = "SERVERS/SEND/VELLUMIX.LOG";

// The journal's lines, each without its CR LF; a line with no CR LF at its
// end is kept as it stands, so that a test sees it.
std::vector<std::string> JournalLines(const ScratchStation& st) {
  std::vector<std::string> lines;
  std::string journal = st.ReadBytes(kJournal);
  std::size_t start = 0;
  while (start < journal.size()) {
    std::size_t end = journal.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(journal.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(journal.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void ExpectEveryLineWhole(const ScratchStation& st) {
  for (const std::string& line : JournalLines(st)) EXPECT_TRUE(ReadJournalLine(line).has_value()) << line;
}

// Every file of the station but the journal, by relative path, with its
// bytes; folders as "<folder>". packet.ini names the station's own folder.
std::map<std::string, std::string> AllButTheJournal(const ScratchStation& st, std::string folder = "") {
  std::map<std::string, std::string> files;
  for (const std::string& name : st.List(folder)) {
    const std::string path = folder.empty() ? name : folder + "/" + name;
    if (path == kJournal || path == "packet.ini") continue;
    if (platform::IsFolder(st.Path(path))) {
      files[path] = "<folder>";
      files.merge(AllButTheJournal(st, path));
    } else {
      files[path] = st.ReadBytes(path);
    }
  }
  return files;
}

TEST(RunJournal, EachRunLeavesOneLineNamingItsMessageAndWhy) {
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("mail/a.msg", Personal("Hi ^.htm"));
  st.WriteText("mail/b.msg", Personal("Hi ^.txt"));
  st.WriteText("mail/c.msg", Personal("Hi ^.htm", "go_text\nstop_text\n"));
  st.WriteText("mail/d.msg", Personal("Hi ^.htm"));
  ASSERT_EQ(st.Run("mail/a.msg"), 0);
  ASSERT_EQ(st.Run("mail/b.msg"), 0);
  ASSERT_EQ(st.Run("mail/c.msg"), 0);
  const std::string blank = st.ReadBytes("template/blank00.htm");
  st.Remove("template/blank00.htm");
  ASSERT_EQ(st.Run("mail/d.msg"), 0);
  ASSERT_EQ(st.Run("mail/gone.msg"), 0);

  // A message that is gone is told in the run's own words, the same on
  // every system and in every language, with the command line the run was
  // given, for a path it could not make out.
  EXPECT_EQ(JournalLines(st),
            (std::vector<std::string>{
                "2026-12-16 10:11:12  a.msg  converted: mail\\a.msg: converted: the page replaced the message",
                "2026-12-16 10:11:12  b.msg  not converted: mail\\b.msg:4: the subject holds ^.txt or ^.cw: never "
                "converted",
                "2026-12-16 10:11:12  c.msg  block found: mail\\c.msg: holds a go_text ... stop_text block: goes out "
                "unconverted",
                "2026-12-16 10:11:12  d.msg  no template: template\\: no blank template exists: the message goes "
                "out unconverted",
                "2026-12-16 10:11:12  gone.msg  message unreadable: mail\\gone.msg: missing: left as it is (the "
                "command line was \"" + st.Path("mail/gone.msg") + "\")",
            }));

  // vellumix-check tells the failures after the last conversion.
  CheckRun check = RunCheck(st, {st.home()});
  EXPECT_EQ(check.status, 1) << check.output;
  const std::string told = Unwrapped(check.output);
  EXPECT_NE(told.find("  SERVERS\\SEND\\VELLUMIX.LOG: the journal holds 5 runs: 1 converted, 0 announced, 4 left "
                      "the message as it came (2 of them failed)\n"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("! SERVERS\\SEND\\VELLUMIX.LOG:4: d.msg at 2026-12-16 10:11:12: no template: template\\: no "
                      "blank template exists: the message goes out unconverted. What to do: put a template named "
                      "blank00.htm in template\\, or name one for every message with a line TEMPLATE=name.htm "
                      "under [SETUP] in SERVERS\\SEND\\VELLUMIX.INI.\n"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("! SERVERS\\SEND\\VELLUMIX.LOG:5: gone.msg at"), std::string::npos) << told;
  EXPECT_NE(told.find("What to do: nothing, if the message was sent or deleted meanwhile"), std::string::npos)
      << told;
  // What the message and the settings asked for is no failure.
  EXPECT_EQ(told.find("VELLUMIX.LOG:2:"), std::string::npos) << told;
  EXPECT_EQ(told.find("VELLUMIX.LOG:3:"), std::string::npos) << told;

  // The template put back, the failure it caused is mended: a note. The
  // message that was gone is no fault of the station, and a later run
  // converted: a note too.
  st.WriteBytes("template/blank00.htm", blank);
  st.WriteText("mail/e.msg", Personal("Hi ^.htm"));
  ASSERT_EQ(st.Run("mail/e.msg"), 0);
  check = RunCheck(st, {st.home()});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(Unwrapped(check.output).find("  SERVERS\\SEND\\VELLUMIX.LOG:4: d.msg at 2026-12-16 10:11:12: no "
                                         "template: template\\: no blank template exists: the message goes out "
                                         "unconverted (since mended)\n"),
            std::string::npos)
      << check.output;
  EXPECT_NE(Unwrapped(check.output).find("\") (a later run converted a message: the station works again)\n"),
            std::string::npos)
      << check.output;

  // --log tells the last runs as the review tells them, each run's why
  // and what to do, wrapped.
  check = RunCheck(st, {st.home(), "--log", "3"});
  EXPECT_EQ(check.status, 0) << check.output;
  const std::vector<std::string> runs = FindingLines(check.output);
  ASSERT_EQ(runs.size(), 6u) << check.output;
  EXPECT_EQ(runs[0], "Vellumix " VELLUMIX_VERSION " journal of the station " + st.home());
  EXPECT_EQ(runs[1], "  SERVERS\\SEND\\VELLUMIX.LOG: the last 3 runs of the 6 it holds, the newest last");
  EXPECT_EQ(runs[2], "  SERVERS\\SEND\\VELLUMIX.LOG:4: d.msg at 2026-12-16 10:11:12: no template: template\\: no "
                     "blank template exists: the message goes out unconverted (since mended)");
  EXPECT_TRUE(runs[3].starts_with("  SERVERS\\SEND\\VELLUMIX.LOG:5: gone.msg at 2026-12-16 10:11:12: message "
                                  "unreadable: mail\\gone.msg: missing: left as it is (the command line was "))
      << runs[3];
  EXPECT_EQ(runs[4], "  SERVERS\\SEND\\VELLUMIX.LOG:6: e.msg at 2026-12-16 10:11:12: converted: mail\\e.msg: "
                     "converted: the page replaced the message");
  EXPECT_EQ(runs[5], "Nothing needs attention.");
  // Every line fits an 80-column console.
  std::size_t start = 0;
  while (start < check.output.size()) {
    const std::size_t end = check.output.find('\n', start);
    EXPECT_LE(end - start, 79u) << check.output.substr(start, end - start);
    start = end + 1;
  }
  check = RunCheck(st, {st.home(), "--log"});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(FindingLines(check.output)[1],
            "  SERVERS\\SEND\\VELLUMIX.LOG: the last 6 runs of the 6 it holds, the newest last");
}

TEST(RunJournal, CheckSaysWhenThereIsNoJournal) {
  ScratchStation st;
  MakeHealthy(st);
  CheckRun check = RunCheck(st, {st.home()});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(Unwrapped(check.output).find("VELLUMIX.LOG: no journal yet"), std::string::npos) << check.output;
  check = RunCheck(st, {st.home(), "--log"});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "Vellumix " VELLUMIX_VERSION " journal of the station " + st.home() +
                              "\n  SERVERS\\SEND\\VELLUMIX.LOG: no journal yet: each run adds a line here (LOG=NO\n"
                              "      in [SETUP] turns it off)\nNothing needs attention.\n");
}

// A station where a run converts and leaves its follow-ups: a report, a
// copy and a plain-text re-send of a bulletin.
void PrepareBusyStation(const ScratchStation& st, std::string_view more_settings = "") {
  MakeHealthy(st);
  Settings(st, "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\n" + std::string(more_settings));
  st.WriteText("template/blank00.htm", "<HTML>$TEXT<img src='../htmlib/logo.gif'></HTML>\n");
  st.WriteText("mail/x.msg", Message("B", "ALL", "", "News ^.htm", "12_AB", "Hello\n"));
}

TEST(RunJournal, LogNoInSetupKeepsNoneAndChangesNothingElse) {
  ScratchStation kept;
  PrepareBusyStation(kept, "LOG=YES\n");
  ScratchStation off;
  PrepareBusyStation(off, "LOG=NO\n");
  ASSERT_EQ(kept.Run(), 0);
  ASSERT_EQ(off.Run(), 0);
  EXPECT_EQ(JournalLines(kept).size(), 1u);
  EXPECT_FALSE(off.Exists(kJournal));
  std::map<std::string, std::string> with_journal = AllButTheJournal(kept);
  std::map<std::string, std::string> without = AllButTheJournal(off);
  // The settings differ in the one line.
  with_journal.erase("SERVERS/SEND/VELLUMIX.INI");
  without.erase("SERVERS/SEND/VELLUMIX.INI");
  EXPECT_EQ(with_journal, without);
}

#ifdef __linux__

// Fills the file system of `folder` to the last byte.
void FillUp(const std::string& folder) {
  std::FILE* filler = std::fopen((folder + "filler").c_str(), "wb");
  if (filler == nullptr) return;
  const std::string block(512, 'f');
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
  }
  std::fflush(filler);
  while (std::fputc('f', filler) != EOF && std::fflush(filler) == 0) {
  }
  std::fclose(filler);
}

#endif

TEST(RunJournal, AJournalThatCannotBeWrittenChangesNothingElse) {
  ScratchStation reference;
  PrepareBusyStation(reference);
  ASSERT_EQ(reference.Run(), 0);
  const std::map<std::string, std::string> expected = AllButTheJournal(reference);
  ASSERT_EQ(JournalLines(reference).size(), 1u);
  ASSERT_EQ(reference.List("mail/receive").size(), 2u);  // report and copy

  {
    SCOPED_TRACE("a folder in its place");
    ScratchStation st;
    PrepareBusyStation(st);
    st.MakeFolder(kJournal);
    ASSERT_EQ(st.Run(), 0);
    std::map<std::string, std::string> files = AllButTheJournal(st);
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(platform::IsFolder(st.Path(kJournal)));
    EXPECT_TRUE(st.List(kJournal).empty());
  }
#ifdef __linux__
  {
    SCOPED_TRACE("a read-only file");
    ScratchStation st;
    PrepareBusyStation(st);
    const std::string old_line = "2026-12-15 09:00:00  w.msg  converted: mail\\w.msg: converted: ok\r\n";
    st.WriteBytes(kJournal, old_line);
    ASSERT_EQ(chmod(st.Path(kJournal).c_str(), 0444), 0);
    std::optional<Mount> read_only;
    if (access(st.Path(kJournal).c_str(), W_OK) == 0) {  // the superuser writes a read-only file
      read_only.emplace(Mount::ReadOnly(st.Path(kJournal)));
      if (!read_only->mounted()) GTEST_SKIP() << "no read-only file can be had here";
    }
    ASSERT_EQ(st.Run(), 0);
    EXPECT_EQ(AllButTheJournal(st), expected);
    EXPECT_EQ(st.ReadBytes(kJournal), old_line);
  }
  {
    SCOPED_TRACE("a full disk");
    ScratchStation st;
    PrepareBusyStation(st);
    const std::string settings = st.ReadBytes("SERVERS/SEND/VELLUMIX.INI");
    Mount full = Mount::Tmpfs(st.Path("SERVERS/SEND"), "64k");
    if (!full.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    st.WriteBytes("SERVERS/SEND/VELLUMIX.INI", settings);
    // A journal that ends 40 bytes short of its last block: the disk takes
    // part of a line, and the run takes that part back.
    constexpr std::size_t kEndsInBlock = 4096 - 40;
    const std::string line = "2026-12-15 09:00:00  w.msg  converted: mail\\w.msg: converted: ok\r\n";
    std::string old_lines;
    while (old_lines.size() + 2 * line.size() < kEndsInBlock) old_lines += line;
    const std::string head = "2026-12-15 09:00:00  w.msg  converted: mail\\w.msg: ";
    old_lines += head + std::string(kEndsInBlock - old_lines.size() - head.size() - 2, 'k') + "\r\n";
    ASSERT_EQ(old_lines.size(), kEndsInBlock);
    st.WriteBytes(kJournal, old_lines);
    FillUp(st.Path("SERVERS/SEND/"));
    ASSERT_EQ(st.Run(), 0);
    std::map<std::string, std::string> files = AllButTheJournal(st);
    files.erase("SERVERS/SEND/filler");
    EXPECT_EQ(files, expected);
    EXPECT_EQ(st.ReadBytes(kJournal), old_lines);
  }
#endif
}

// Writes `count` lines of the journal's form, numbered, and returns them.
std::vector<std::string> WriteOldLines(const ScratchStation& st, int count) {
  std::vector<std::string> lines;
  std::string journal;
  for (int i = 0; i < count; ++i) {
    lines.push_back("2026-12-15 09:00:00  old" + std::to_string(i) +
                    ".msg  no template: template\\: no blank template exists: the message goes out unconverted");
    journal += lines.back() + "\r\n";
  }
  st.WriteBytes(kJournal, journal);
  return lines;
}

TEST(RunJournal, ARunThatHoldsTheStationTrimsItToTheNewestWholeLines) {
  ScratchStation st;
  PrepareBusyStation(st);
  const std::vector<std::string> old = WriteOldLines(st, 1000);
  ASSERT_GT(st.ReadBytes(kJournal).size(), kJournalLimit);
  {
    FixedClock clock;
    RunVellumix(st.Path("mail/x.msg"));
  }
  const std::string journal = st.ReadBytes(kJournal);
  EXPECT_LE(journal.size(), kJournalKept + 200);
  EXPECT_GT(journal.size(), kJournalKept - 200);
  ExpectEveryLineWhole(st);
  std::vector<std::string> lines = JournalLines(st);
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines.back(),
            "2026-12-16 10:11:12  x.msg  converted: mail\\x.msg: converted: the page replaced the message");
  // The newest of the old lines, in their order, up to the very last.
  lines.pop_back();
  const std::vector<std::string> newest(old.end() - static_cast<std::ptrdiff_t>(lines.size()), old.end());
  EXPECT_EQ(lines, newest);
  EXPECT_EQ(st.PendingFiles(), std::vector<std::string>{});
}

// On Windows the station lock is a named mutex, which lets the thread that
// holds it in again: there the holder would need a process of its own.
#ifndef _WIN32
TEST(RunJournal, ABusyRunAddsItsLineAndLeavesTheTrimmingToTheHolder) {
  ScratchStation st;
  PrepareBusyStation(st);
  const std::vector<std::string> old = WriteOldLines(st, 1000);
  const std::string before = st.ReadBytes(kJournal);
  {
    FixedClock clock;
    LockWaitGuard short_wait(std::chrono::milliseconds(50));
    platform::Result<platform::StationLock> lock = platform::StationLock::Acquire(st.home(), std::chrono::milliseconds(0));
    ASSERT_TRUE(lock);
    RunVellumix(st.Path("mail/x.msg"));
  }
  EXPECT_EQ(st.ReadText("mail/x.msg"), Message("B", "ALL", "", "News ^.htm", "12_AB", "Hello\n"));
  const std::string journal = st.ReadBytes(kJournal);
  ASSERT_TRUE(journal.starts_with(before));
  EXPECT_EQ(journal.substr(before.size()),
            "2026-12-16 10:11:12  x.msg  station busy: another run kept the station's lock: the message goes out "
            "as it came\r\n");
}
#endif

}  // namespace
}  // namespace vellumix::testing
