/*
 * Checks how the converter settings are read for a message, and whether the message is converted
 * at all, by running ReadConverterSettings against scratch stations. The decision tests go through
 * Decide, which turns a thrown RunStopped into a plain result, and compare the converted flag, the
 * subject left in the message and the settings as a string of digits. The last test calls the
 * reader directly, because it also needs the record of lines that the reader fills through its
 * third argument.
 */
#include <gtest/gtest.h>

#include <set>

#include "driver/convert_decision.h"
#include "tests/support/scratch_station.h"

namespace vellumix {
namespace {

using testing::ScratchStation;

// When the run is stopped, settings keeps its defaults, since the assignment from the reader never
// completes; look at converted first.
struct Decision {
  bool converted = false;
  std::string subject;
  ConverterSettings settings;
};

Decision Decide(const ScratchStation& st, std::string_view to, std::string_view subject) {
  Station station{st.home()};
  Message message;
  message.header.TO = to;
  message.header.SUBJECT = subject;
  Decision out;
  try {
    out.settings = ReadConverterSettings(station, message);
    // Reached only when the reader returns, so a thrown RunStopped leaves the flag false. Other
    // exceptions pass through and fail the test.
    out.converted = true;
  } catch (const RunStopped&) {
  }
  // Taken from the message after the call, because the reader cuts the mark off the subject in
  // place.
  out.subject = message.header.SUBJECT;
  return out;
}

struct MarkCase {
  std::string subject;
  bool converted;
  std::string cut_subject;
};

TEST(SubjectMarks, DecideWithoutSettingsFile) {
  // The last caret decides: "x ^.htm ^y" loses only "^y", and the caret in "a^b" stays. The mark
  // matches in either letter case. A refused subject must come back uncut.
  const MarkCase cases[] = {
      {"Hello ^.htm", true, "Hello "},
      {"a^b ^.HTM", true, "a^b "},
      {"x ^.htm ^y", true, "x ^.htm "},
      {"/Hello ^.htm", false, "/Hello ^.htm"},
      {"Hello ^.TXT", false, "Hello ^.TXT"},
      {"Hello ^.cw ^.htm", false, "Hello ^.cw ^.htm"},
      {"Hello", false, "Hello"},
      {"", false, ""},
  };
  ScratchStation st;
  for (const MarkCase& c : cases) {
    Decision o = Decide(st, "N0CALL", c.subject);
    EXPECT_EQ(o.converted, c.converted) << c.subject;
    EXPECT_EQ(o.subject, c.cut_subject) << c.subject;
  }
}

struct SettingsCase {
  const char* what;
  std::string ini;
  std::string to;
  std::string subject;
  bool converted;
  // Expected flags: SYSTEM COPY ASCII TRIGGER NEWLINE PARAGRAPH
  std::string flags;
};

// The digits must stay in the order the flags column uses; "000101" means TRIGGER and PARAGRAPH
// are on and the rest off, which is the result without settings.
std::string Flags(const ConverterSettings& s) {
  std::string f;
  for (bool b : {s.SYSTEM, s.COPY, s.ASCII, s.TRIGGER, s.NEWLINE, s.PARAGRAPH}) f.push_back(b ? '1' : '0');
  return f;
}

TEST(SettingsFile, SectionsKeysAndTheConvertDecision) {
  // A later line overrides an earlier one: ASCII=YES also turns TRIGGER on, so TRIGGER=NO holds
  // only when it comes after. In the last row "X=" and 77 letters fill 79 characters, so
  // SYSTEM=YES starts the next piece and is read as a key of its own.
  const SettingsCase cases[] = {
      {"defaults", "", "N0CALL", "Hi ^.htm", true, "000101"},
      {"addressee section triggers", "[n0call]\nCOPY=YES\n", "N0CALL", "Hi", true, "010101"},
      {"lower-case setup is no SETUP", "[setup]\nSYSTEM=YES\n", "N0CALL", "Hi ^.htm", true, "000101"},
      {"[setup] is the section of addressee setup", "[setup]\nSYSTEM=YES\n", "SETUP", "Hi", true, "100101"},
      {"12-character name compared by 10", "[N0CALLXXXXXX]\nCOPY=YES\n", "N0CALL", "Hi ^.htm", true, "000101"},
      {"reading stops at another section once triggered",
       "[SETUP]\nCONVERT=YES\n[OTHER1]\nSYSTEM=YES\n[N0CALL]\nCOPY=YES\n", "N0CALL", "Hi ^.htm", true, "000101"},
      {"setup and own section read, stop at the next",
       "[SETUP]\nSYSTEM=YES\n[N0CALL]\nCOPY=YES\n[OTHER2]\nASCII=YES\n", "N0CALL", "Hi", true, "110101"},
      {"CONVERT=NO converts untriggered messages", "[SETUP]\nCONVERT=NO\n", "N0CALL", "Hi", true, "000101"},
      {"CONVERT=NO refuses triggered ones", "[SETUP]\nCONVERT=NO\n", "N0CALL", "Hi ^.htm", false, "000101"},
      {"lower-case yes is no", "[SETUP]\nSYSTEM=yes\n", "N0CALL", "Hi ^.htm", true, "000101"},
      {"YES anywhere", "[SETUP]\nTRIGGER=NO\nSYSTEM=YESTERDAY\n", "N0CALL", "Hi ^.htm", true, "100001"},
      {"ASCII=YES then TRIGGER=NO", "[SETUP]\nASCII=YES\nTRIGGER=NO\n", "N0CALL", "Hi ^.htm", true, "001001"},
      {"TRIGGER=NO then ASCII=YES", "[SETUP]\nTRIGGER=NO\nASCII=YES\n", "N0CALL", "Hi ^.htm", true, "001101"},
      {"empty value", "[SETUP]\nCOPY=YES\nCOPY=\n", "N0CALL", "Hi ^.htm", true, "000101"},
      {"blanks and several equals", "[SETUP]\nNEWLINE == YES\nPARAGRAPH NO\n", "N0CALL", "Hi ^.htm", true, "000110"},
      {"keys before any section are passed over", "SYSTEM=YES\n[SETUP]\n", "N0CALL", "Hi ^.htm", true, "000101"},
      {"indented and lower-case keys are passed over", "[SETUP]\n SYSTEM=YES\nsystem=YES\n", "N0CALL", "Hi ^.htm", true,
       "000101"},
      {"a key cut after 79 characters", "[SETUP]\nX=" + std::string(77, 'a') + "SYSTEM=YES\n", "N0CALL", "Hi ^.htm",
       true, "100101"},
  };
  for (const SettingsCase& c : cases) {
    // A new station for each row, so that no settings file is left over from the row before.
    ScratchStation st;
    // A row with empty text writes no file, which makes "defaults" the case of a station without
    // settings.
    if (!c.ini.empty()) st.WriteText("SERVERS/SEND/VELLUMIX.INI", c.ini);
    Decision o = Decide(st, c.to, c.subject);
    EXPECT_EQ(o.converted, c.converted) << c.what;
    // Flags of a refused message are only defaults, so the flags column of such a row is not
    // compared.
    if (o.converted) {
      EXPECT_EQ(Flags(o.settings), c.flags) << c.what;
    }
  }
}

TEST(SettingsFile, TemplateKeyNamesAFileInTheTemplateFolder) {
  ScratchStation st;
  st.WriteText("SERVERS/SEND/vellumix.ini", "[SETUP]\nTEMPLATE = my page.htm\n");
  Decision o = Decide(st, "N0CALL", "Hi ^.htm");
  // The value starts after the blanks and ends at the next one: " my page.htm" gives "my", without
  // the extension.
  EXPECT_EQ(o.settings.template_path, st.home() + "template\\my");
}

// The lines the reading goes by, as the run records them: above every
// section, the sections that apply with their lines, the headings of
// sections it passes over, and the section it stops at, after which nothing
// counts ([SETUP] below it included).
TEST(SettingsFile, RecordsTheLinesItReads) {
  struct Case {
    const char* what;
    std::string ini;
    std::string subject;
    std::set<int> lines;
    std::set<int> passed_over;
    int stop;  // 0: it reads to the end
  };
  const Case cases[] = {
      {"no sections", "; note\nSYSTEM=YES\n", "Hi ^.htm", {1, 2}, {}, 0},
      {"setup and the addressee's, not another's",
       "; note\n[SETUP]\nSYSTEM=YES\n[OTHER]\nCOPY=YES\n[N0CALL]\nASCII=YES\n", "Hi", {1, 2, 3, 6, 7}, {4}, 0},
      {"stops at another section once triggered", "[SETUP]\nSYSTEM=YES\n[OTHER]\nCOPY=YES\n[N0CALL]\n",
       "Hi ^.htm", {1, 2}, {}, 3},
      {"stops above SETUP, which is never read", "[ALL]\nCOPY=YES\n[SETUP]\nSYSTEM=YES\n[SETUP]\n", "Hi ^.htm",
       {}, {}, 1},
      {"a line past 79 characters is one line", "[SETUP]\nX=" + std::string(90, 'a') + "\nCOPY=YES\n", "Hi ^.htm",
       {1, 2, 3}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchStation st;
    st.WriteText("SERVERS/SEND/VELLUMIX.INI", c.ini);
    Station station{st.home()};
    Message message;
    message.header.TO = "N0CALL";
    message.header.SUBJECT = c.subject;
    Explanations explain;
    // Whether the message is converted does not matter here; the records made up to a stop are
    // still checked.
    try {
      ReadConverterSettings(station, message, &explain);
    } catch (const RunStopped&) {
    }
    // Sets drop order and repeats, so a long line read in several pieces counts once under its
    // number.
    std::set<int> lines;
    std::set<int> passed_over;
    // Lines are numbered from 1, so 0 is free to mean that no stop was recorded.
    int stop = 0;
    for (const SourceRead& read : explain.reads()) {
      EXPECT_EQ(read.file, "SERVERS\\SEND\\VELLUMIX.INI");
      if (read.taken == Taken::kStop) {
        stop = read.line;
      } else if (read.taken == Taken::kPassedOver) {
        passed_over.insert(read.line);
      } else {
        EXPECT_EQ(read.taken, Taken::kLine);
        lines.insert(read.line);
      }
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(passed_over, c.passed_over);
    EXPECT_EQ(stop, c.stop);
  }
}

}  // namespace
}  // namespace vellumix
