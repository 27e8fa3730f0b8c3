// The library logs: the line format, lines edited by hand, names from pages
// that would lead elsewhere, a page's uses counted in one go, and what a
// failing file operation leaves.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "driver/disk_effects.h"
#include "library/library_log.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {


// Checks how a library log line is written and read back, which names may count as library files,
// and what an upkeep pass does to a station's folders. The line tests call the format, read and
// name functions directly. The rest lay out a scratch station, run UpdateLibraryLog or
// UpdateLibraryLogs on it and compare the files that are left. Failures come from
// SystemCallFaults, whose callback sees each call and its path and returns true to make that call
// fail. Upkeep drops entries whose file is not in the library, so a test must create the file
// behind each line it wants kept.
constexpr LibraryKind kPic = LibraryKind::kHtmlib;
// Uses of this kind are logged in htmwave.log, those of kPic in htmlib.log.
constexpr LibraryKind kSnd = LibraryKind::kHtmlmid;

// The name is padded to 12 characters, then come two blanks and the day in two places: "logo.gif"
// takes 4 blanks of padding, 2 between and 1 before the 5, seven in all. A longer name is not cut
// but pushes the date to the right.
TEST(LibraryLogFormat, ColumnsOfAnEntry) {
  CalendarTime date;
  date.year = 1998;
  // Months count from 0, so 2 is written as Mar and 11 as Dec.
  date.month = 2;
  date.day = 5;
  EXPECT_EQ(FormatLibraryLogEntry("logo.gif", date, 1), "logo.gif       5 Mar 98  1\n");
  date.year = 1999;
  date.day = 25;
  EXPECT_EQ(FormatLibraryLogEntry("a-very-long-name.jpg", date, 999999),
            "a-very-long-name.jpg  25 Mar 99  999999\n");
  date.year = 2000;
  EXPECT_EQ(FormatLibraryLogEntry("a.gif", date, -3), "a.gif         25 Mar 00  -3\n");
  date.year = 2026;
  date.month = 11;
  EXPECT_EQ(FormatLibraryLogEntry("a.gif", date, 7), "a.gif         25 Dec 26  7\n");
}

// With a proper date and count at its end, a line's name is all that stands before them; otherwise
// the name is the first word and the count the fifth. So "field day.svg  16 Dec 2026  3" gives
// "field" and 2026, since a four-digit year makes no such tail. Counts are read up to the first
// character that is no digit and stop at the ends of 32 bits, and a NUL ends the line.
TEST(LibraryLogFormat, ReadingAnEntryBack) {
  struct Case {
    std::string line;
    std::optional<std::string> name;
    std::optional<std::int32_t> count;
  };
  const Case cases[] = {
      {"logo.gif       5 Mar 98  17\n", "logo.gif", 17},
      {"\tlogo.gif 5\tMar 98 17 extra words\n", "logo.gif", 17},
      {"logo.gif 5 Mar 98\n", "logo.gif", std::nullopt},
      {"logo.gif\n", "logo.gif", std::nullopt},
      {"logo.gif 5 Mar 98 many\n", "logo.gif", std::nullopt},
      {"logo.gif 5 Mar 98 12abc\n", "logo.gif", 12},
      {"logo.gif 5 Mar 98 +8\n", "logo.gif", 8},
      {"logo.gif 5 Mar 98 -8\n", "logo.gif", -8},
      {"logo.gif 5 Mar 98 99999999999999999999999\n", "logo.gif", 2147483647},
      {"logo.gif 5 Mar 98 -99999999999999999999999\n", "logo.gif", -2147483647 - 1},
      {"logo.gif 5 Mar 98 2147483648\n", "logo.gif", 2147483647},
      {std::string("logo.gif 5 Mar\0 98 1\n", 21), "logo.gif", std::nullopt},
      {"   \r\n", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      // A name that holds blanks, before a date and a count as the log
      // writes them, reads back whole, its blanks as they stand.
      {"field day.svg  16 Dec 26  3\r\n", "field day.svg", 3},
      {"a  b\tc.gif   5 Mar 98  999999\n", "a  b\tc.gif", 999999},
      {"field day.svg  16 Dec 26  -4\n", "field day.svg", -4},
      // Without such a tail the line reads as before: the first word, the
      // fifth for the count.
      {"field day.svg  16 Dec 2026  3\n", "field", 2026},
      {"field day.svg  16 Dez 26  3\n", "field", 26},
      {"field day.svg  116 Dec 26  3\n", "field", 26},
      {"field day.svg  16 Dec 26  many\n", "field", 26},
      {"logo.gif 5 Mar 98 17 5 Mar\n", "logo.gif", 17},
  };
  for (const Case& c : cases) {
    auto entry = ReadLibraryLogEntry(c.line);
    ASSERT_EQ(entry.has_value(), c.name.has_value()) << c.line;
    if (!entry) continue;
    EXPECT_EQ(entry->name, *c.name) << c.line;
    // Compares optionals, so an entry without a count is told apart from one whose count is 0.
    EXPECT_EQ(entry->count, c.count) << c.line;
  }
}

// Whatever name a page hands on, its line reads back as that name and its
// count, so that its next use finds it.
TEST(LibraryLogFormat, EveryLineWrittenReadsBackAsWritten) {
  // From 2100 on the year takes three digits, as the host writes it.
  for (int year : {2026, 2105}) {
    CalendarTime date;
    date.year = year;
    date.month = 11;
    date.day = 6;
    // Several names look like a log tail themselves. "5 Dec 26 1" with count 42 is written as "5
    // Dec 26 1     6 Dec 26  42", so the reader must take the date and count from the end of the
    // line, not from the first place they seem to fit.
    for (const char* name : {"logo.gif", "a-very-long-name-indeed.jpg", "field day.svg", "a b c d e f.gif",
                             "sub/two words.mid", "x 5 mar 98 1.gif", "a\tb.gif", "a  b.gif", "a 1", "5 Dec 26 1"}) {
      for (std::int32_t count : {1, 42, 999999}) {
        const std::optional<LibraryLogEntry> entry = ReadLibraryLogEntry(FormatLibraryLogEntry(name, date, count));
        ASSERT_TRUE(entry.has_value()) << name;
        EXPECT_EQ(entry->name, name) << year;
        EXPECT_EQ(entry->count, count) << name;
      }
    }
  }
}

TEST(LibraryLogNames, OnlyNamesInsideTheFolderAreTaken) {
  // Both slashes part a path, and ".." is refused as a whole part only, so "..gif" and "a..b.gif"
  // pass. "sub\.." is refused although it leads to the library folder itself. The last case gives
  // its length, 8, because without it the string would end at the NUL and be the accepted "a.gif".
  const std::pair<std::string, bool> cases[] = {
      {"logo.gif", true},
      {"sub/pic.gif", true},
      {"sub\\deeper\\pic.gif", true},
      {"..gif", true},
      {"a..b.gif", true},
      {"./a.gif", true},
      {"", false},
      {"/etc/passwd", false},
      {"\\windows\\win.ini", false},
      {"c:autoexec.bat", false},
      {"C:\\x.gif", false},
      {"../htmlmid/x.mid", false},
      {"..\\..\\x.gif", false},
      {"sub/../../x.gif", false},
      {"sub\\..", false},
      {"..", false},
      {"a.b>\n", false},
      {std::string("a.gif\0/x", 8), false},
  };
  for (const auto& [name, taken] : cases) EXPECT_EQ(NameStaysInLibrary(name), taken) << name;
}

// The library upkeep of a run on a station.
struct Upkeep {
  // Members are initialised in the order they are declared, not as listed here, so home and disk
  // must stay declared ahead of run, which is built from them.
  explicit Upkeep(const ScratchStation& st) : home{st.home()}, run{home, "N0CALL", disk} {}
  Station home;
  DiskEffects disk;
  LibraryRun run;
};

class LibraryLog : public ::testing::Test {
 protected:
  void Use(std::string_view name, LibraryKind kind = kPic) { UpdateLibraryLog(upkeep.run, name, kind); }

  // The expected entries are dated 16 Dec 26, the day this clock gives. Tests that make their own
  // stations still need the fixture for that date.
  FixedClock clock;
  ScratchStation st;
  Upkeep upkeep{st};
};

TEST_F(LibraryLog, LinesEditedByHand) {
  struct Case {
    const char* what;
    std::string log;
    std::string use;
    std::string expected;
  };
  const std::string kLong(90, 'n');
  // An entry that is used is rewritten in the columns of the format, while the other lines keep
  // their text as it was. A missing or unreadable count starts from 0, so the first use makes it
  // 1. Counting stops at 999999 but does not lower a higher count: 99999999999 is read as
  // 2147483647 and stays there. Using "none.gif", which is in no folder, adds no entry, yet the
  // pass still drops blank lines and whatever follows Ctrl-Z.
  const Case cases[] = {
      {"fewer than five words, used", "a.gif 16 Dec\nb.gif\n", "a.gif",
       "a.gif         16 Dec 26  1\nb.gif\n"},
      {"fewer than five words, not used", "a.gif 16 Dec\nb.gif\n", "none.gif", "a.gif 16 Dec\nb.gif\n"},
      {"no count in the fifth word", "a.gif 1 Jan 99 lots\n", "a.gif", "a.gif         16 Dec 26  1\n"},
      {"empty and blank lines are dropped", "\na.gif 1 Jan 99 3\n  \t \n", "none.gif",
       "a.gif 1 Jan 99 3\n"},
      {"a count past 32 bits stops at its end", "a.gif 1 Jan 99 99999999999\n", "a.gif",
       "a.gif         16 Dec 26  2147483647\n"},
      {"at the cap the count stays", "a.gif 1 Jan 99 999999\n", "a.gif", "a.gif         16 Dec 26  999999\n"},
      {"one below the cap reaches it", "a.gif 1 Jan 99 999998\n", "a.gif", "a.gif         16 Dec 26  999999\n"},
      {"above the cap the count stays", "a.gif 1 Jan 99 5000000\n", "a.gif", "a.gif         16 Dec 26  5000000\n"},
      {"a negative count still rises", "a.gif 1 Jan 99 -5\n", "a.gif", "a.gif         16 Dec 26  -4\n"},
      {"every line of the name is counted", "a.gif 1 Jan 99 3\nb.gif 1 Jan 99 1\na.gif 2 Jan 99 7\n", "a.gif",
       "a.gif         16 Dec 26  4\nb.gif 1 Jan 99 1\na.gif         16 Dec 26  8\n"},
      {"a long name is one entry", "sub/" + kLong + ".gif 1 Jan 99 41\n", "sub/" + kLong + ".gif",
       "sub/" + kLong + ".gif  16 Dec 26  42\n"},
      {"a last line without a line feed", "b.gif 1 Jan 99 3", "a.gif",
       "b.gif 1 Jan 99 3\na.gif         16 Dec 26  1\n"},
      {"the text ends at Ctrl-Z", "b.gif 1 Jan 99 3\n\x1a junk\n", "none.gif", "b.gif 1 Jan 99 3\n"},
      {"case counts in the name", "A.GIF 1 Jan 99 3\n", "a.gif", "A.GIF 1 Jan 99 3\na.gif         16 Dec 26  1\n"},
  };
  for (const Case& c : cases) {
    ScratchStation station;
    // Without these files their lines would be dropped as entries of files that have left, and the
    // cases would no longer show how lines are edited.
    for (const char* file : {"a.gif", "b.gif", "c.gif"}) station.WriteBytes(std::string("htmlib/") + file, "x");
    station.WriteBytes("htmlib/sub/" + kLong + ".gif", "x");
    station.WriteText("htmlib.log", c.log);
    Upkeep run(station);
    UpdateLibraryLog(run.run, c.use, kPic);
    EXPECT_EQ(station.ReadText("htmlib.log"), c.expected) << c.what;
  }
}

// Several uses within one run end as a fresh reading of the log at each
// use would leave it.
TEST_F(LibraryLog, UsesWithinOneRun) {
  struct Case {
    const char* what;
    std::vector<std::string> library;
    std::string log;
    std::vector<std::string> uses;
    std::string expected;
  };
  const Case cases[] = {
      {"the same file twice rises by two", {"a.gif"}, "b.gif 1 Jan 99 3\na.gif 1 Jan 99 3\n", {"a.gif", "a.gif"},
       "b.gif 1 Jan 99 3\na.gif         16 Dec 26  5\n"},
      // A name with a blank is logged whole and read back whole: its count
      // goes on rising, within a run and from one run to the next.
      {"a name with a blank counts on", {"a b.gif"}, "b.gif 1 Jan 99 3\n", {"a b.gif", "a b.gif"},
       "b.gif 1 Jan 99 3\na b.gif       16 Dec 26  2\n"},
      {"a name with a blank, no log yet", {"a b.gif"}, "", {"a b.gif", "a b.gif", "a b.gif"},
       "a b.gif       16 Dec 26  3\n"},
      {"a name with a blank, logged before", {"field day.svg"}, "field day.svg  1 Jan 99  41\nb.gif 1 Jan 99 3\n",
       {"field day.svg"}, "field day.svg  16 Dec 26  42\nb.gif 1 Jan 99 3\n"},
      // Its first word a library file too: the entry is the whole name's.
      {"a name with a blank whose first word is a file", {"a b.gif", "a"}, "b.gif 1 Jan 99 3\n",
       {"a b.gif", "a b.gif"}, "b.gif 1 Jan 99 3\na b.gif       16 Dec 26  2\n"},
  };
  for (const Case& c : cases) {
    ScratchStation station;
    station.WriteBytes("htmlib/b.gif", "x");
    for (const std::string& file : c.library) station.WriteBytes("htmlib/" + file, "x");
    // An empty log in a case means that no log file exists, so the run has to make the first one.
    if (!c.log.empty()) station.WriteText("htmlib.log", c.log);
    Upkeep run(station);
    std::vector<LibraryReference> page;
    for (const std::string& use : c.uses) page.push_back({use, kPic});
    // The uses go in as one page in one call, so the second use must build on the first one's
    // result: 3 becomes 5 for two uses of a.gif.
    UpdateLibraryLogs(run.run, page);
    EXPECT_EQ(station.ReadText("htmlib.log"), c.expected) << c.what;
  }
}

TEST_F(LibraryLog, NamesLeadingElsewhereChangeNothing) {
  st.WriteBytes("htmlib/a.gif", "x");
  st.WriteBytes("secret.gif", "x");
  st.WriteBytes("7decode/evil.gif", "x");
  // There is no gone.gif in the library, so any upkeep pass would drop its line. That the line
  // survives shows that a refused name does not even start a pass.
  st.WriteText("htmlib.log", "a.gif 1 Jan 99 3\ngone.gif 1 Jan 99 3\n");
  for (const char* name : {"../secret.gif", "..\\secret.gif", "/etc/hosts", "sub/../../7decode/evil.gif", ""})
    Use(name);
  EXPECT_EQ(st.ReadText("htmlib.log"), "a.gif 1 Jan 99 3\ngone.gif 1 Jan 99 3\n");
  EXPECT_TRUE(st.Exists("7decode/evil.gif"));
  EXPECT_TRUE(st.Exists("secret.gif"));
}

TEST_F(LibraryLog, FailedWritesNeverReplaceTheLog) {
  const std::string log = "a.gif 1 Jan 99 3\ngone.gif 1 Jan 99 3\n";
  // These are the steps of writing a pending file and moving it over the log. Each is made to fail
  // in turn on a fresh station.
  for (std::string_view fault : {kOpenCall, kWriteCall, kFlushCall, kCloseCall, kReplaceCall}) {
    ScratchStation station;
    station.WriteBytes("htmlib/a.gif", "x");
    station.WriteText("htmlib.log", log);
    Upkeep run(station);
    {
      // A replacing move is known by its target.
      SystemCallFaults faults([&](std::string_view call, std::string_view path) {
        // The fault is limited to the pending file, because the log itself is opened too, for
        // reading. Failing that open would test an unreadable log instead of a failed write.
        return call == fault && (fault == kReplaceCall ? path.ends_with("htmlib.log") : station.IsPendingIn(path, ""));
      });
      UpdateLibraryLog(run.run, "a.gif", kPic);
    }
    // Read after the block above has ended, so the fault is no longer in force for the test's own
    // file calls. The line of gone.gif still stands, so not even part of the new text got through.
    EXPECT_EQ(station.ReadText("htmlib.log"), log) << fault;
    EXPECT_TRUE(station.PendingFiles().empty()) << fault;
  }
}

// Here no old log can be left standing, so the failed write must leave neither an empty or partial
// htmlib.log nor its pending file.
TEST_F(LibraryLog, AFirstLogThatCannotBeWrittenIsNotMade) {
  st.WriteBytes("htmlib/a.gif", "x");
  {
    SystemCallFaults faults(
        [&](std::string_view call, std::string_view path) { return call == kWriteCall && st.IsPendingIn(path, ""); });
    Use("a.gif");
  }
  EXPECT_FALSE(st.Exists("htmlib.log"));
  EXPECT_TRUE(st.PendingFiles().empty());
}

TEST_F(LibraryLog, TheLogIsReplacedInOneStepNeverDeleted) {
  st.WriteBytes("htmlib/a.gif", "x");
  st.WriteText("htmlib.log", "a.gif 1 Jan 99 3\n");
  std::vector<std::pair<std::string, std::string>> calls;
  {
    SystemCallFaults record_calls([&](std::string_view call, std::string_view path) {
      calls.emplace_back(std::string(call), platform::FoldedPath(path));
      // Returning false lets each call go ahead, so the run works as usual while its calls are
      // recorded.
      return false;
    });
    Use("a.gif");
  }
  EXPECT_EQ(st.ReadText("htmlib.log"), "a.gif         16 Dec 26  4\n");
  // Folded on both sides, so that the spelling the run used for the path does not matter to the
  // counts.
  const std::string log = platform::FoldedPath(st.home() + "htmlib.log");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), std::pair{std::string(kReplaceCall), log}), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), std::pair{std::string(kDeleteCall), log}), 0);
}

// Taking an unreadable log for an empty one would replace it with the new uses alone and lose the
// old counts. The upkeep must stop before it moves anything, so new.gif has to stay in 7decode.
TEST_F(LibraryLog, ALogThatCannotBeReadIsLeftAlone) {
  for (std::string_view fault : {kOpenCall, kReadCall}) {
    ScratchStation station;
    station.WriteBytes("htmlib/a.gif", "x");
    station.WriteBytes("7decode/new.gif", "x");
    station.WriteText("htmlib.log", "a.gif 1 Jan 99 3\ngone.gif 1 Jan 99 3\n");
    Upkeep run(station);
    {
      SystemCallFaults faults(
          [&](std::string_view call, std::string_view path) { return call == fault && path.ends_with("htmlib.log"); });
      UpdateLibraryLogs(run.run, {{"a.gif", kPic}, {"new.gif", kPic}, {"new.mid", kSnd}});
    }
    EXPECT_EQ(station.ReadText("htmlib.log"), "a.gif 1 Jan 99 3\ngone.gif 1 Jan 99 3\n");
    EXPECT_TRUE(station.Exists("7decode/new.gif"));
    EXPECT_TRUE(station.PendingFiles().empty());
  }
}

// A station where a page's uses meet every rule: updates, duplicates, lines
// edited by hand, files that left, files that arrive in either folder, a
// move that fails, names passed over, and both libraries.
void PrepareBusyStation(const ScratchStation& st) {
  // The name e.GIF differs in case from the log's E.gif and the page's e.gif. The file is found
  // whatever the case, but log names are compared exactly, so the old line stays and e.gif gets an
  // entry of its own.
  for (const char* file : {"a.gif", "b.gif", "c.gif", "sub/d.gif", "e.GIF"}) st.WriteBytes(std::string("htmlib/") + file, "x");
  st.WriteBytes("htmlmid/x.mid", "x");
  st.WriteBytes("7decode/n1.gif", "n1");
  st.WriteBytes("7decode/b.gif", "not this one");
  // Also in htmstore below with other content, which shows that 7decode is looked in first.
  st.WriteBytes("7decode/dup.gif", "from 7decode");
  st.WriteBytes("7decode/nosub/z.gif", "no folder for it in the library");
  st.WriteBytes("htmstore/dup.gif", "from htmstore");
  st.WriteBytes("htmstore/n2.gif", "n2");
  st.WriteBytes("htmstore/w.mid", "w");
  std::string log = "a.gif         1 Jan 99  5\ngone.gif      1 Jan 99  2\nb.gif 1 Jan 99 1\n\nc.gif\n";
  for (int i = 0; i < 300; ++i) {
    log += "old" + std::to_string(i) + ".gif  1 Jan 99  " + std::to_string(i) + "\n";
    // Only the even numbers have a file, so 150 of these 300 entries stay and the odd ones are
    // dropped.
    if (i % 2 == 0) st.WriteBytes("htmlib/old" + std::to_string(i) + ".gif", "x");
  }
  // A second b.gif line already at the cap, and a last line without a line feed, after which new
  // entries must still start on a line of their own.
  log += "b.gif 2 Jan 99 999999\nE.gif 3 Jan 99 4\nsub/d.gif 3 Jan 99 4";
  st.WriteText("htmlib.log", log);
}

// The repeats give the counts checked later: a.gif is used three times, so 5 becomes 8, while
// n1.gif, dup.gif and e.gif are used twice and end at 2.
const std::vector<LibraryReference> kBusyPage = {
    {"a.gif", kPic},     {"n1.gif", kPic},   {"missing.gif", kPic}, {"b.gif", kPic},    {"dup.gif", kPic},
    {"nosub/z.gif", kPic}, {"x.mid", kSnd},  {"../x.gif", kPic},    {"n2.gif", kPic},   {"a.gif", kPic},
    {"w.mid", kSnd},     {"n1.gif", kPic},   {"e.gif", kPic},       {"c.gif", kPic},    {"sub/d.gif", kPic},
    {"nosub/z.gif", kPic}, {"q.mid", kSnd},  {"a.gif", kPic},       {"dup.gif", kPic},  {"e.gif", kPic}};

// Every file of the station with its content, the station's own folder
// written as HOME in them.
std::map<std::string, std::string> StationFiles(const ScratchStation& st) {
  std::map<std::string, std::string> files;
  // A std::function rather than auto, so that the lambda can call itself for the folders inside.
  std::function<void(const std::string&)> walk = [&](const std::string& folder) {
    for (const std::string& name : st.List(folder)) {
      std::string path = folder.empty() ? name : folder + "/" + name;
      if (platform::IsFolder(st.Path(path))) {
        walk(path);
        continue;
      }
      std::string content = st.ReadBytes(path);
      // The stations lie in different folders, so a file that names its station's path would
      // differ between them for that reason alone. The loop searches again from the start after
      // each replacement until the path is gone.
      for (std::size_t at; (at = content.find(st.home())) != std::string::npos;)
        content.replace(at, st.home().size(), "HOME/");
      // The key is the path below the station's folder, which lets the maps of two stations be
      // compared directly. An empty folder leaves no key.
      files[path] = content;
    }
  };
  walk("");
  return files;
}

TEST_F(LibraryLog, APageCountedAtOnceEqualsOneUseAtATime) {
  ScratchStation at_once, one_by_one, one_by_one_fresh;
  for (const ScratchStation* station : {&at_once, &one_by_one, &one_by_one_fresh}) PrepareBusyStation(*station);

  Upkeep run(at_once);
  UpdateLibraryLogs(run.run, kBusyPage);

  // One run serves all the uses here, so what it remembers from one use carries over to the next.
  Upkeep shared(one_by_one);
  for (const LibraryReference& r : kBusyPage) UpdateLibraryLog(shared.run, r.name, r.kind);

  // And with nothing remembered between uses: every file tested afresh.
  for (const LibraryReference& r : kBusyPage) {
    Upkeep fresh(one_by_one_fresh);
    UpdateLibraryLog(fresh.run, r.name, r.kind);
  }

  // Not const, because the checks below use operator[]. For a file that is not there it gives an
  // empty string, which fails the comparison.
  auto files = StationFiles(at_once);
  EXPECT_EQ(files, StationFiles(one_by_one));
  EXPECT_EQ(files, StationFiles(one_by_one_fresh));

  // And the outcome is the one the rules give.
  EXPECT_EQ(at_once.ReadText("htmlib.log").substr(0, 81),
            "a.gif         16 Dec 26  8\n"
            "b.gif         16 Dec 26  2\n"
            "c.gif         16 Dec 26  1\n");
  EXPECT_EQ(at_once.ReadText("htmwave.log"), "x.mid         16 Dec 26  1\nw.mid         16 Dec 26  1\n");
  const std::string log = at_once.ReadText("htmlib.log");
  // The kept lines stay in their old order, with old298.gif the last of its series since
  // old299.gif has no file. New entries follow in the order of first use: n1, dup, n2, e.
  EXPECT_NE(log.find("\nold298.gif  1 Jan 99  298\n"
                     "b.gif         16 Dec 26  999999\n"
                     "E.gif 3 Jan 99 4\n"
                     "sub/d.gif     16 Dec 26  5\n"
                     "n1.gif        16 Dec 26  2\n"
                     "dup.gif       16 Dec 26  2\n"
                     "n2.gif        16 Dec 26  1\n"
                     "e.gif         16 Dec 26  2\n"),
            std::string::npos)
      << log;
  EXPECT_TRUE(log.ends_with("e.gif         16 Dec 26  2\n"));
  // Files that are not in the library, and the move that failed, leave no entry.
  for (const char* gone : {"gone.gif", "missing.gif", "nosub", "old299"})
    EXPECT_EQ(log.find(gone), std::string::npos) << gone;
  EXPECT_EQ(files["htmlib/n1.gif"], "n1");
  EXPECT_EQ(files["htmlib/dup.gif"], "from 7decode");
  EXPECT_EQ(files["htmstore/dup.gif"], "from htmstore");
  // The library already had a b.gif, so the arrived file of that name was not fetched.
  EXPECT_EQ(files["7decode/b.gif"], "not this one");
  EXPECT_EQ(files["htmlmid/w.mid"], "w");
  EXPECT_EQ(files["7decode/nosub/z.gif"], "no folder for it in the library");
  // As many as the files moved into the libraries: n1.gif, dup.gif, n2.gif and w.mid.
  EXPECT_EQ(at_once.List("mail/receive").size(), 4u);
}

}  // namespace
}  // namespace vellumix::testing
