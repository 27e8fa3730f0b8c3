// The run journal's line, read back, trimmed, and turned off.
#include "station/run_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/stream.h"
#include "station/settings_file.h"
#include "tests/support/scratch_station.h"
#include "tests/support/test_clock.h"

namespace vellumix::testing {
namespace {

struct LineCase {
  const char* what;
  std::string message_path;
  RunEnd end;
  std::string line;
};

TEST(JournalLine, TellsWhenWhichMessageAndWhy) {
  const LineCase cases[] = {
      {"converted", "/st/mail/X12.MSG", {Outcome::kConverted, "mail\\X12.MSG", 0, "converted: the page replaced it"},
       "2026-12-16 10:11:12  X12.MSG  converted: mail\\X12.MSG: converted: the page replaced it\r\n"},
      {"a line in a file", "C:\\CORVINA\\MAIL\\X12.MSG",
       {Outcome::kNotConverted, "MAIL\\X12.MSG", 4, "the subject holds ^.txt or ^.cw: never converted"},
       "2026-12-16 10:11:12  X12.MSG  not converted: MAIL\\X12.MSG:4: the subject holds ^.txt or ^.cw: never "
       "converted\r\n"},
      {"no file", "mail/a b.msg", {Outcome::kStationBusy, "", 0, "another run kept the station's lock"},
       "2026-12-16 10:11:12  a b.msg  station busy: another run kept the station's lock\r\n"},
      {"a file without a line", "mail/x.msg", {Outcome::kNoTemplate, "template\\gone.htm", 0, "does not exist"},
       "2026-12-16 10:11:12  x.msg  no template: template\\gone.htm: does not exist\r\n"},
      // Control characters would break the line; 0x81 has no character in
      // Windows-1252; other high bytes are its letters.
      {"bytes shown as ?", "mail/x\x01.msg",
       {Outcome::kNoTemplate, "template\\g\xE9.htm", 0, std::string("a\r\nb\x81\x7F\0" "c", 8)},
       "2026-12-16 10:11:12  x?.msg  no template: template\\g\xE9.htm: a??b???c\r\n"},
      {"no message", "", {Outcome::kUnexpected, "", 0, "std::bad_alloc"},
       "2026-12-16 10:11:12  ?  unexpected failure: std::bad_alloc\r\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JournalLine(kTestClockSeconds, c.message_path, c.end), c.line);
  }
}

TEST(JournalLine, EveryOutcomeIsReadBack) {
  for (int i = 0; i <= static_cast<int>(Outcome::kUnexpected); ++i) {
    const Outcome outcome = static_cast<Outcome>(i);
    SCOPED_TRACE(std::string(OutcomeName(outcome)));
    // A reason may itself hold an outcome's name.
    const RunEnd end{outcome, "mail\\x.msg", 3, "converted: still the reason"};
    std::optional<JournalEntry> entry = ReadJournalLine(JournalLine(kTestClockSeconds, "mail/x  y.msg", end));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->when, "2026-12-16 10:11:12");
    EXPECT_EQ(entry->message, "x  y.msg");
    EXPECT_EQ(OutcomeName(entry->outcome), OutcomeName(outcome));
    EXPECT_EQ(entry->reason, "mail\\x.msg:3: converted: still the reason");
  }
}

// What went wrong after the outcome stood follows the reason, each part
// after "; but ", and is read back apart from it, the cause unchanged.
TEST(JournalLine, WhatWentWrongAfterTheOutcomeIsToldAfterIt) {
  struct Case {
    const char* what;
    std::vector<std::string> afterwards;
    std::string line_end;
  };
  const Case cases[] = {
      {"nothing", {}, "converted: the page replaced it\r\n"},
      {"one log", {"htmlib.log: cannot be written: access denied: the page's use of htmlib\\a.gif is not counted"},
       "converted: the page replaced it; but htmlib.log: cannot be written: access denied: the page's use of "
       "htmlib\\a.gif is not counted\r\n"},
      {"both logs, a control character", {"htmlib.log: cannot be read: x", "htmwave.log: b\x01"},
       "converted: the page replaced it; but htmlib.log: cannot be read: x; but htmwave.log: b?\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunEnd end{Outcome::kConverted, "mail\\X12.MSG", 0, "converted: the page replaced it"};
    end.afterwards = c.afterwards;
    const std::string line = JournalLine(kTestClockSeconds, "/st/mail/X12.MSG", end);
    EXPECT_EQ(line, "2026-12-16 10:11:12  X12.MSG  converted: mail\\X12.MSG: " + c.line_end);
    const std::optional<JournalEntry> entry = ReadJournalLine(line);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(OutcomeName(entry->outcome), OutcomeName(Outcome::kConverted));
    EXPECT_EQ(entry->reason, "mail\\X12.MSG: converted: the page replaced it");
    std::vector<std::string> shown = c.afterwards;
    for (std::string& part : shown)
      for (char& ch : part)
        if (ch == '\x01') ch = '?';
    EXPECT_EQ(entry->afterwards, shown);
    EXPECT_EQ(entry->cause, EndCause::kNone);
  }
}

RunEnd Ended(const std::function<void()>& end_run) {
  try {
    end_run();
  } catch (const RunStopped& stopped) {
    return stopped.end;
  }
  ADD_FAILURE() << "the run did not end";
  return {};
}

// The journal keeps the reason alone: its reader knows each cause again by
// the run's own words the reason was built from, never by the system's.
TEST(JournalLine, EveryCauseSurvivesTheJournal) {
  for (int i = 0; i <= static_cast<int>(kLastEndCause); ++i) {
    const EndCause cause = static_cast<EndCause>(i);
    SCOPED_TRACE(i);
    for (const char* file : {"SERVERS\\SEND\\VELLUMIX.INI", "missing\\x: y"}) {
      const RunEnd end =
          Ended([&] { EndRun(Outcome::kNoTemplate, cause, file, ": the message goes out unconverted", 3); });
      ASSERT_EQ(end.cause, cause);
      const std::string line = JournalLine(kTestClockSeconds, "mail/x.msg", end);
      std::optional<JournalEntry> entry = ReadJournalLine(line);
      ASSERT_TRUE(entry.has_value()) << line;
      EXPECT_EQ(entry->cause, cause) << line;
    }
  }
}

// Words of a cause that do not open the reason or one of its parts, in a
// file's name or inside a sentence, make no cause; where the words of two
// causes open it, the longer ones are the cause.
TEST(JournalLine, OnlyTheWordsThatOpenAPartAreACause) {
  struct Case {
    RunEnd end;
    EndCause cause;
  };
  const Case cases[] = {
      {{Outcome::kNoTemplate, "missing\\template.htm", 0, "cannot be read whole: the message goes out unconverted"},
       EndCause::kNone},
      {{Outcome::kAnnouncementFailed, "TEMP\\", 0, "the folder went missing meanwhile: nothing is queued"},
       EndCause::kNone},
      {{Outcome::kStationBusy, "", 0, "another run kept the station's lock: the message goes out as it came"},
       EndCause::kNone},
      {{Outcome::kProfileUnreadable, "PERSONAL.TXT", 0, "missing or unreadable: the message goes out as it came"},
       EndCause::kFileMissing},
      {{Outcome::kAnnouncementFailed, "mail\\send\\", 0, "missing: the information message cannot be queued"},
       EndCause::kMissing},
      // A value as written opens the part: its own words are no cause.
      {{Outcome::kNotConverted, "SERVERS\\SEND\\VELLUMIX.INI", 2,
        "CONVERT=NOyes reads as NO: write YES (only capitals count); CONVERT=NO converts only messages without a "
        "trigger, and this one is triggered"},
       EndCause::kConvertMisread},
      {{Outcome::kNotConverted, "mail\\x.msg", 0,
        "CONVERT=NO converts only messages without a trigger, and this one is triggered"},
       EndCause::kConvertDeclined},
  };
  for (const Case& c : cases) {
    const std::string line = JournalLine(kTestClockSeconds, "mail/x.msg", c.end);
    std::optional<JournalEntry> entry = ReadJournalLine(line);
    ASSERT_TRUE(entry.has_value()) << line;
    EXPECT_EQ(entry->cause, c.cause) << line;
  }
}

TEST(JournalLine, WhatIsNotALineOfTheJournalIsNotRead) {
  const std::string whole = "2026-12-16 10:11:12  x.msg  no template: template\\: none\r\n";
  ASSERT_TRUE(ReadJournalLine(whole).has_value());
  const std::string bad_lines[] = {"",
                                   std::string(40, '\0'),
                                   "2026-12-16 10:1",
                                   "2026-12-16 10:11:12  x.msg  conv",
                                   "2026-12-16 10:11:12  x.msg  no such end: why",
                                   "20x6-12-16 10:11:12  x.msg  converted: mail\\x.msg: ok",
                                   "a note the operator typed in"};
  for (const std::string& bad : bad_lines) {
    EXPECT_FALSE(ReadJournalLine(bad).has_value()) << bad;
  }
}

TEST(NewestLines, KeepsTheNewestWholeLinesThatFit) {
  const std::string journal = "one\r\ntwo\r\nthree\r\n";
  struct Case {
    std::size_t kept;
    std::string newest;
  };
  const Case cases[] = {
      {100, journal},
      {journal.size(), journal},
      {journal.size() - 1, "two\r\nthree\r\n"},
      {12, "two\r\nthree\r\n"},
      {11, "three\r\n"},
      {7, "three\r\n"},
      {6, ""},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NewestLines(journal, c.kept), c.newest) << c.kept;
}

TEST(JournalWanted, LogNoInSetupTurnsTheJournalOff) {
  struct Case {
    const char* settings;  // nullptr: no settings file
    bool wanted;
  };
  const Case cases[] = {
      {nullptr, true},
      {"[SETUP]\nCOPY=YES\n", true},
      {"[SETUP]\nLOG=NO\n", false},
      {"\xEF\xBB\xBF[SETUP]\nLOG=NO\n", false},
      {"[SETUP]\nLOG=YES\n", true},
      {"[SETUP]\nLOG=no\n", false},  // read as the other yes/no keys are
      {"[SETUP]\nLOG=NO\nLOG=YES\n", true},
      {"[N0CALL]\nLOG=NO\n[SETUP]\nCOPY=YES\n", true},  // an addressee's section cannot
      {"[SETUP]\nlog=NO\n", true},                      // a comment
      {"LOG=NO\n[SETUP]\n", true},                      // before any section
      {"[DL1ABC]\nCOPY=YES\n[SETUP]\nLOG=NO\n", false},
      // The settings for DL1ABC stop at [OTHER]; the journal reads on.
      {"[DL1ABC]\nCOPY=YES\n[OTHER]\nCOPY=NO\n[SETUP]\nLOG=NO\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings == nullptr ? "none" : c.settings);
    ScratchStation st;
    if (c.settings != nullptr) Settings(st, c.settings);
    EXPECT_EQ(JournalWanted(StationAt(st.home())), c.wanted);
    // The run's own reading of the settings tells the same.
    ConverterSettings settings;
    ASSERT_TRUE(ReadSettingsFile(settings, StationAt(st.home()), "DL1ABC"));
    EXPECT_EQ(settings.LOG, std::optional<bool>(c.wanted));
  }
}

// The run tells the journal what its settings said; only a run that read
// none leaves the journal to read the settings file.
TEST(RecordRun, TakesLogFromTheRunWhereItReadTheSettings) {
  struct Case {
    const char* what;
    const char* settings;
    std::optional<bool> read_by_the_run;
    bool line_written;
  };
  const Case cases[] = {
      {"the run read LOG=NO", "[SETUP]\nLOG=YES\n", false, false},
      {"the run read LOG=YES", "[SETUP]\nLOG=NO\n", true, true},
      {"no reading: the file says NO", "[SETUP]\nLOG=NO\n", std::nullopt, false},
      {"no reading: the file says nothing", "[SETUP]\nCOPY=YES\n", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchStation st;
    Settings(st, c.settings);
    const RunEnd end{Outcome::kNotConverted, "", 0, "not converted"};
    RecordRun(StationAt(st.home()), st.Path("mail/x.msg"), kTestClockSeconds, true, end, c.read_by_the_run);
    EXPECT_EQ(st.Exists("SERVERS/SEND/VELLUMIX.LOG"), c.line_written);
  }
}

}  // namespace
}  // namespace vellumix::testing
