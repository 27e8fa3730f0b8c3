// Library logs the operator has slipped with, each on a station of its own:
// what vellumix-check tells of a message that counts a use there, beside
// what the run then does and how its journal line ends. Nothing is
// promised that the run does not do, and the two give the same words.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/read_only_file.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

struct LogSlip {
  const char* what;
  // On a healthy station whose blank template links ../htmlib/logo.gif.
  std::function<void(const ScratchStation&)> make;
  bool read_only_log;  // htmlib.log made read-only
  // The finding the message check gives at the log, marked as printed;
  // empty where it tells a plain count.
  std::string told;
  // How the run's journal line ends after its reason; empty where the
  // run counts as foretold.
  std::string journal_after;
  // htmlib.log after the run, "<folder>" where a folder stands there.
  std::string log_after;
  // The station review's finding at the log, where it names one.
  std::string reviewed = "";
};

void PrintTo(const LogSlip& c, std::ostream* os) { *os << c.what; }

class LibraryLogSlip : public ::testing::TestWithParam<LogSlip> {};

constexpr std::string_view kLogged = "logo.gif      16 Dec 26  4\r\n";
constexpr std::string_view kCounted = "logo.gif      16 Dec 26  5\r\n";
const std::string kLogStep =
    "What to do: see that htmlib.log is not marked read-only and not open in another program, then check again.";

TEST_P(LibraryLogSlip, IsForetoldAsTheRunMeetsIt) {
  const LogSlip& c = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("template/blank00.htm", "<HTML>$TEXT<IMG SRC=\"../htmlib/logo.gif\"></HTML>\n");
  st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
  if (c.make) c.make(st);
  std::optional<ReadOnlyFile> read_only;
  if (c.read_only_log) {
    read_only.emplace(st.Path("htmlib.log"));
    if (!read_only->made()) GTEST_SKIP() << "no read-only file can be had here";
  }

  const CheckRun check = RunCheck(st, {st.home(), st.Path("mail/x.msg")});
  const std::vector<std::string> told = FindingLines(check.output);
  const CheckRun review = RunCheck(st, {st.home()});
  ASSERT_EQ(st.Run(), 0);
  const std::string journal = st.LastJournalLine();
  const std::string head = "2026-12-16 10:11:12  x.msg  converted: mail\\x.msg: converted: the page replaced the message";
  ASSERT_TRUE(journal.starts_with(head)) << journal;
  EXPECT_NE(st.ReadText("mail/x.msg"), Personal("Hi ^.htm"));  // the message still converts
  EXPECT_EQ(fs::is_directory(st.Path("htmlib.log")) ? std::string("<folder>") : st.ReadBytes("htmlib.log"),
            c.log_after);

  if (c.journal_after.empty()) {
    EXPECT_EQ(journal, head);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(std::find(told.begin(), told.end(), "  htmlib.log: counts a use of htmlib\\logo.gif"), told.end())
        << check.output;
  } else {
    // The run's words, then the check's: the same, system's words and all.
    const std::optional<std::string> words = SystemWordsIn(journal.substr(head.size()), c.journal_after);
    ASSERT_TRUE(words.has_value()) << "wanted: " << c.journal_after << "\ngot:    " << journal.substr(head.size());
    EXPECT_NE(std::find(told.begin(), told.end(), WithSystemWords(c.told, *words)), told.end())
        << "wanted:\n" << WithSystemWords(c.told, *words) << "\ngot:\n" << Unwrapped(check.output);
    EXPECT_EQ(check.status, 1) << check.output;
    // Nothing promised that the run does not do.
    const std::string failing_log = c.told.substr(2, c.told.find(':') - 2);
    EXPECT_EQ(Unwrapped(check.output).find(failing_log + ": counts a use"), std::string::npos) << check.output;
    EXPECT_EQ(Unwrapped(check.output).find("Nothing needs attention"), std::string::npos) << check.output;
  }
  if (!c.reviewed.empty()) {
    const std::vector<std::string> lines = FindingLines(review.output);
    const bool found = std::any_of(lines.begin(), lines.end(),
                                   [&](const std::string& line) { return SystemWordsIn(line, c.reviewed).has_value(); });
    EXPECT_TRUE(found) << "wanted:\n" << c.reviewed << "\ngot:\n" << Unwrapped(review.output);
    EXPECT_EQ(review.status, 1) << review.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slips, LibraryLogSlip,
    ::testing::Values(
        LogSlip{"a read-only log", nullptr, true,
                "! htmlib.log: cannot be written: {words}: the page's use of htmlib\\logo.gif is not counted. " +
                    kLogStep,
                "; but htmlib.log: cannot be written: {words}: the page's use of htmlib\\logo.gif is not counted",
                std::string(kLogged), "! htmlib.log: cannot be written: {words}: uses are not counted. " + kLogStep},
        LogSlip{"a folder in its place",
                [](auto& st) {
                  st.Remove("htmlib.log");
                  st.MakeFolder("htmlib.log");
                },
                false,
                "! htmlib.log: cannot be read: {words}: the page's use of htmlib\\logo.gif is not counted. What "
                "to do: move the folder htmlib.log out of the home folder or rename it: the next use makes the log "
                "anew.",
                "; but htmlib.log: cannot be read: {words}: the page's use of htmlib\\logo.gif is not counted",
                "<folder>",
                "! htmlib.log: cannot be read: {words}: uses are not counted. What to do: move the folder "
                "htmlib.log out of the home folder or rename it: the next use makes the log anew."},
        LogSlip{"a page that uses two files of a read-only log",
                [](auto& st) {
                  st.WriteText("htmlib/map.gif", "GIF");
                  st.WriteText("template/blank00.htm",
                               "<IMG SRC=\"../htmlib/logo.gif\">$TEXT<IMG SRC=\"../htmlib/map.gif\">"
                               "<IMG SRC=\"../htmlib/logo.gif\">\n");
                },
                true,
                "! htmlib.log: cannot be written: {words}: the page's uses of htmlib\\logo.gif and "
                "htmlib\\map.gif are not counted. " + kLogStep,
                "; but htmlib.log: cannot be written: {words}: the page's uses of htmlib\\logo.gif and "
                "htmlib\\map.gif are not counted",
                std::string(kLogged)},
        LogSlip{"a folder in place of the sound log, the picture log sound",
                [](auto& st) {
                  st.WriteText("htmlmid/tune.mid", "MID");
                  st.MakeFolder("htmwave.log");
                  st.WriteText("template/blank00.htm",
                               "<IMG SRC=\"../htmlib/logo.gif\">$TEXT<EMBED SRC=\"../htmlmid/tune.mid\">\n");
                },
                false,
                "! htmwave.log: cannot be read: {words}: the page's use of htmlmid\\tune.mid is not counted. What "
                "to do: move the folder htmwave.log out of the home folder or rename it: the next use makes the "
                "log anew.",
                "; but htmwave.log: cannot be read: {words}: the page's use of htmlmid\\tune.mid is not counted",
                std::string(kCounted)},
        LogSlip{"a healthy log", nullptr, false, "", "", std::string(kCounted)}),
    NameFromWhat());

// A file whose name holds a blank keeps its count from run to run, and the
// review does not take its line for a file gone.
TEST(LibraryLogSlips, ANameWithABlankCountsOn) {
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("htmlib/field day.svg", "SVG");
  st.WriteText("htmlib.log", "field day.svg  1 Dec 26  3\n");
  st.WriteText("template/blank00.htm", "<HTML>$TEXT<IMG SRC=\"../htmlib/field day.svg\"></HTML>\n");
  const CheckRun review = RunCheck(st, {st.home()});
  EXPECT_EQ(review.status, 0) << review.output;
  EXPECT_NE(Unwrapped(review.output).find("  htmlib.log: 1 entry, 0 of them gone from the library\n"),
            std::string::npos)
      << review.output;
  for (const char* message : {"mail/a.msg", "mail/b.msg"}) {
    st.WriteText(message, Personal("Hi ^.htm"));
    const CheckRun check = RunCheck(st, {st.home(), st.Path(message)});
    EXPECT_NE(Unwrapped(check.output).find("  htmlib.log: counts a use of htmlib\\field day.svg\n"),
              std::string::npos)
        << check.output;
    ASSERT_EQ(st.Run(message), 0);
  }
  EXPECT_EQ(st.ReadText("htmlib.log"), "field day.svg  16 Dec 26  5\n");
}

// A log the operator saved from an editor, as UTF-8 with its mark or as
// "Unicode", keeps its entries and counts: written back as ANSI.
TEST(LibraryLogSlips, ALogSavedAsUtf8OrUnicodeCountsOn) {
  const std::string text = "logo.gif      16 Dec 26  4\r\nmap.gif       1 Dec 26  9\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};
  for (const std::string& saved : {"\xEF\xBB\xBF" + text, utf16}) {
    ScratchStation st;
    MakeHealthy(st);
    st.WriteText("htmlib/map.gif", "GIF");
    st.WriteText("template/blank00.htm", "<HTML>$TEXT<IMG SRC=\"../htmlib/logo.gif\"></HTML>\n");
    st.WriteBytes("htmlib.log", saved);
    const CheckRun review = RunCheck(st, {st.home()});
    EXPECT_NE(Unwrapped(review.output).find("  htmlib.log: 2 entries, 0 of them gone from the library\n"),
              std::string::npos)
        << review.output;
    st.WriteText("mail/x.msg", Personal("Hi ^.htm"));
    ASSERT_EQ(st.Run(), 0);
    EXPECT_EQ(st.ReadBytes("htmlib.log"), std::string(kCounted) + "map.gif       1 Dec 26  9\r\n");
  }
}

// Many entries of one kind make one finding, not one each: a log of the
// example station with 5000 entries of files long gone keeps the review
// short.
TEST(LibraryLogSlips, ManyGoneEntriesAreSummedUp) {
  ScratchStation st;
  fs::copy(VELLUMIX_SOURCE_DIR "/examples/station", st.home(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::string log = st.ReadText("htmlib.log");
  for (int i = 0; i < 5000; ++i) log += "old" + std::to_string(i) + ".gif  12 Jan 25  7\n";
  for (int i = 0; i < 5; ++i) log += "\n";
  for (int i = 0; i < 4; ++i) log += "bad" + std::to_string(i) + ".gif 12 Jan\n";
  st.WriteText("htmlib.log", log);
  const CheckRun review = RunCheck(st, {"."}, st.home());
  const std::vector<std::string> lines = FindingLines(review.output);
  EXPECT_LT(std::count(review.output.begin(), review.output.end(), '\n'), 100) << review.output;
  for (const std::string& wanted : {
           std::string("! htmlib.log:5009: 4 lines are not lines of the log, their fifth word no count: bad0.gif 12 "
                       "Jan (line 5009), bad1.gif 12 Jan (line 5010), bad2.gif 12 Jan (line 5011) and 1 more; the "
                       "next use of each file counts it from 1. What to do: write each line as name, day, month, "
                       "year and count (logo.gif 16 Dec 26 4), or take it out."),
           std::string("  htmlib.log:3: 5005 entries name files gone from the library: htmlib\\oldmap.gif (line 3), "
                       "htmlib\\old0.gif (line 4), htmlib\\old1.gif (line 5) and 5002 more; they are dropped at the "
                       "next use"),
           std::string("  htmlib.log:5004: 5 empty lines, the first of them here: left out when the log is next "
                       "written"),
           std::string("  htmlib.log: 5007 entries, 5005 of them gone from the library"),
       })
    EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end())
        << "wanted:\n" << wanted << "\ngot:\n" << Unwrapped(review.output);
}

}  // namespace
}  // namespace vellumix::testing
