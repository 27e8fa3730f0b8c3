// Publishing a file whose first 7plus part goes out: the real program on
// scratch stations, its queued message decoded as a receiving station would.
#include <gtest/gtest.h>

// These tests start the program as the host does; a Windows build of it is
// started from the Linux test binary (scripts/test-windows.sh).
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_station.h"
#include "tests/support/sevenplus_file_time.h"
#include "tests/support/sevenplus_decoder.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDosEpoch = 315532800;

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<std::int64_t>(timegm(&t));
}

void SetWriteTime(const std::string& path, std::int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::string Hex(std::uint32_t value, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The name of the queued message and its MID when the program runs at
// `clock` and the first name tried is free.
std::string FirstQueueName(std::int64_t clock) {
  return Hex(static_cast<std::uint32_t>(clock - kDosEpoch + 1), "%x") + ".srv";
}

std::string GoLine(std::string_view name) {
  return " go_7+. 001 of 003 " + std::string(name) + " 0012345 0200 008 (7PLUS v2.2) ";
}

std::string SevenPlusMessage(std::string_view go_line) {
  return Message("P", "DL1ABC", "DL1ABC@DB0XYZ.DEU.EU", "file.zip 1/3", "12_AB",
                 "Here it comes.\n" + std::string(go_line) + "\n!#$%&'()+,-./0123\n stop_7+. (FILE.7PL)\n");
}

// The info file as a receiving station decodes it: twelve lines.
std::string InfoFile(std::string_view name, std::string_view description, std::string_view folder,
                     std::int32_t time) {
  std::string text;
  for (std::string_view line : {name, description, folder}) (text += line) += "\r\n";
  text += "CORVIN\r\nGO INFO\r\nThis file was built by Zap for Corvina.\r\n-----\r\nGO FILE\r\nN N0CALL\r\n";
  text += "T " + std::to_string(time) + "\r\n-----\r\n\r\n";
  return text;
}

// The encoder library's file as the program under test loads it.
std::string LibraryFileName() {
  return ProgramUnderTest().ends_with(".exe") ? "QUAIL7PL.DLL" : "libquail7pl.so";
}

// Runs `program` on the station's message from inside `cwd`, as the host
// starts it.
int RunProgram(const std::string& program, const ScratchStation& st, const std::string& cwd,
               std::string_view clock = kTestClock) {
  ScratchStation::ProgramRun run;
  run.arguments = {st.Path("mail/x.msg")};
  run.clock = clock;
  run.program = program;
  run.working_folder = cwd;
  return st.Start(run);
}

template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// A scratch station whose message carries the first part of FILE.ZIP, with
// a TEMP folder, a public tree "pub" named in packet.ini, and a folder "cwd"
// the program is started from.
struct SevenPlusStation {
  SevenPlusStation() {
    st.MakeFolder("TEMP");
    st.MakeFolder("pub");
    st.MakeFolder("cwd");
    st.WriteText("packet.ini", "[PUBLIC]\nCALL=N0CALL\nPUB_DIR=" + st.Path("pub") + "\nPUB_DIR=/elsewhere\n");
    UseMessage(GoLine("file.zip"));
  }

  void UseMessage(const std::string& go_line) {
    message = SevenPlusMessage(go_line);
    st.WriteText("mail/x.msg", message);
  }

  // Puts FILE.ZIP (as file.zip) into `folder` with a list line for it.
  void PutFile(const std::string& folder, const std::string& description,
               std::int64_t written = Utc(2026, 3, 5, 8, 0, 10)) {
    st.WriteBytes(folder + "/file.zip", "PK\3\4 zip bytes");
    SetWriteTime(st.Path(folder + "/file.zip"), written);
    st.WriteText(folder + "/FILENAME.LST", "OTHER.ZIP Not this one\n  file.zip   " + description + "\n");
  }

  // Runs the program from the scratch folder "cwd", so that a walk of the
  // current folder stays inside the station.
  int Start(std::string_view clock = kTestClock) { return RunProgram(ProgramUnderTest(), st, st.Path("cwd"), clock); }

  // The one queued message, decoded.
  struct Queued {
    std::string file;
    std::string text;
    DecodedSevenPlus code;
  };
  Queued TheQueuedMessage() {
    Queued q;
    std::vector<std::string> names = st.List("mail/send");
    EXPECT_EQ(names.size(), 1u);
    if (names.size() != 1) return q;
    q.file = names[0];
    q.text = st.ReadText("mail/send/" + q.file);
    q.code = DecodeSevenPlus(st.ReadBytes("mail/send/" + q.file));
    EXPECT_EQ(q.code.error, "");
    return q;
  }

  // The info file of the one queued message.
  std::string PublishedInfo() { return TheQueuedMessage().code.bytes; }

  // The message goes out as it came, nothing is queued, no work file stays.
  void ExpectNothingPublished(const std::string& what) {
    EXPECT_EQ(st.ReadText("mail/x.msg"), message) << what;
    EXPECT_EQ(st.List("mail/send"), std::vector<std::string>{}) << what;
    EXPECT_EQ(st.List("mail/receive"), std::vector<std::string>{}) << what;
    EXPECT_EQ(st.List("TEMP"), std::vector<std::string>{}) << what;
    EXPECT_EQ(st.List("cwd"), std::vector<std::string>{}) << what;
  }

  ScratchStation st;
  std::string message;
};

class SevenPlusPublish : public ::testing::Test, public SevenPlusStation {};

// The T line's value for the file PutFile writes at 08:00:10 on 5 March
// 2026, worked out by hand as kAnchorFileTime is:
// 315532800 + 46 x 31553280 + 3 x 2629440 + 8 x 3600 + 10.
constexpr std::int32_t kFileTime = 1774900810;

TEST_F(SevenPlusPublish, QueuesEncodedInfoFileToTheSameAddressee) {
  st.MakeFolder("htmlib");
  PutFile("htmlib", "Holiday pictures");
  ASSERT_EQ(Start(), 0);

  EXPECT_EQ(st.ReadText("mail/x.msg"), message);
  EXPECT_EQ(st.List("TEMP"), std::vector<std::string>{});
  EXPECT_EQ(st.List("mail/receive"), std::vector<std::string>{});
  Queued q = TheQueuedMessage();
  EXPECT_EQ(q.file, FirstQueueName(kTestClockSeconds));
  const std::string mid = "INFO" + Hex(static_cast<std::uint32_t>(kTestClockSeconds - kDosEpoch + 1), "%X");
  const std::string head = "P\nDL1ABC\nDL1ABC@DB0XYZ.DEU.EU\nZap Information file.\n" + mid + "\n\n";
  ASSERT_TRUE(q.text.starts_with(head)) << q.text;
  // The encoding follows the empty line directly, and after its last line an
  // empty line and the closing line end the message.
  EXPECT_TRUE(q.text.substr(head.size()).starts_with(" go_7+. 001 of 001 ILEF.INF")) << q.text;
  const std::size_t stop = q.text.find("\n stop_7+. (ILEF.7PL)");
  ASSERT_NE(stop, std::string::npos);
  EXPECT_EQ(q.text.substr(q.text.find('\n', stop + 1)), "\n\nauto Zap for Corvina.\n");

  EXPECT_EQ(q.code.name, "ILEF.INF");
  EXPECT_EQ(q.code.bytes, InfoFile("FILE.ZIP", "Holiday pictures", "HTMLIB", kFileTime));
}

TEST_F(SevenPlusPublish, SearchOrder) {
  struct Case {
    std::vector<std::string> folders;  // each gets the file
    std::string folder_line;
    std::string description;
  };
  const Case cases[] = {
      {{"pub", "htmlmid", "htmlib"}, "HTMLIB", "htmlib"},
      {{"pub", "htmlmid"}, "HTMLMID", "htmlmid"},
      {{"pub"}, "pub", "pub"},
      // Depth-first: all of the first subfolder's tree comes before the second.
      {{"pub/b", "pub/a/x/deep"}, "deep", "pub/a/x/deep"},
      // A folder's own entry is tested before its subfolders.
      {{"pub/a/sub", "pub/a"}, "a", "pub/a"},
      {{"pub/.hidden", "pub/z"}, "z", "pub/z"},
  };
  for (const Case& c : cases) {
    SevenPlusStation t;
    for (const std::string& folder : c.folders) {
      t.st.MakeFolder(folder);
      t.PutFile(folder, folder);
    }
    ASSERT_EQ(t.Start(), 0);
    EXPECT_EQ(t.PublishedInfo(), InfoFile("FILE.ZIP", c.description, c.folder_line, kFileTime)) << c.folder_line;
    EXPECT_EQ(t.st.ReadText("mail/x.msg"), t.message);
  }
}

// Folders nested under pub so that the search path, as the program forms it
// (PUB_DIR, a backslash, then each folder and a backslash), is `length`
// characters long at the innermost one.
std::string NestedFolders(const ScratchStation& st, std::size_t length) {
  const std::size_t public_dir = st.Path("pub").size() + 1;
  std::string first(100, 'a');
  std::string second(length - public_dir - first.size() - 2, 'b');
  return "pub/" + first + "/" + second;
}

TEST_F(SevenPlusPublish, SearchPathOf280CharactersIsSearched) {
  const std::string folder = NestedFolders(st, 280);
  st.MakeFolder(folder);
  PutFile(folder, "deep");
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(PublishedInfo(), InfoFile("FILE.ZIP", "deep", std::string(fs::path(folder).filename()), kFileTime));
}

TEST_F(SevenPlusPublish, SearchPathOf281CharactersEndsTheRun) {
  // The long branch is listed first; the file lies in a later one.
  st.MakeFolder(NestedFolders(st, 281));
  st.MakeFolder("pub/zzz");
  PutFile("pub/zzz", "later branch");
  ASSERT_EQ(Start(), 0);
  ExpectNothingPublished("281 characters");
}

TEST_F(SevenPlusPublish, FileListLines) {
  struct Case {
    std::string list;
    std::string description;  // "-" when nothing is published
  };
  const Case cases[] = {
      {"  file.zip   Holiday pictures\n", "Holiday pictures"},
      {"FILE.ZIPX wrong one\nfile.zip right one\n", "right one"},
      {"file.zip\n", ""},
      {"\n   \n\tfile.zip\tTabbed\n", "\tTabbed"},
      // The rest of a long line is read as a line of its own.
      {std::string(79, 'x') + " file.zip from a long line\n", "from a long line"},
      {Bytes("\1\2\0\377 junk\nfile.zip after junk\n"), "after junk"},
      {"file.zip first\nfile.zip second\n", "first"},
      {"\x1a\nfile.zip after Ctrl-Z\n", "-"},
      {"OTHER.ZIP file.zip\n", "-"},
      {"", "-"},
  };
  for (const Case& c : cases) {
    SevenPlusStation t;
    t.st.MakeFolder("htmlib");
    t.PutFile("htmlib", "unused");
    t.st.WriteText("htmlib/FILENAME.LST", c.list);
    ASSERT_EQ(t.Start(), 0);
    if (c.description == "-") {
      t.ExpectNothingPublished(c.list);
    } else {
      EXPECT_EQ(t.PublishedInfo(), InfoFile("FILE.ZIP", c.description, "HTMLIB", kFileTime)) << c.list;
    }
  }
}

TEST_F(SevenPlusPublish, TimeValueOfTheFile) {
  struct Case {
    std::int64_t written;
    std::int32_t value;
  };
  // The anchor, and values worked out by hand as it is, each sum beside it.
  const Case cases[] = {
      {Utc(1998, 2, 3, 23, 5, 9), kAnchorFileTime},
      // 315532800 + 46 x 31553280 + 3 x 2629440 + 20 x 3600.
      {Utc(2026, 3, 5, 20, 0, 0), 1774944000},
      // The day adds nothing and an odd second counts one less: + 3 h 59 min 58 s.
      {Utc(2026, 3, 28, 23, 59, 59), 1774958398},
      // 315532800 + 21 x 31553280 + 2629440.
      {Utc(2001, 1, 1, 0, 0, 0), 980781120},
      // 315532800 + 20 x 31553280 + 12 x 2629440: a day earlier, one month less.
      {Utc(2000, 12, 31, 0, 0, 0), 978151680},
      // Past 2^31 the value wraps round to a negative number:
      // 315532800 + 60 x 31553280 + 6 x 2629440 + 12 x 3600, less 2^32.
      {Utc(2040, 6, 1, 12, 0, 0), -2070417856},
  };
  for (const Case& c : cases) {
    SevenPlusStation t;
    t.st.MakeFolder("htmlmid");
    t.PutFile("htmlmid", "sound", c.written);
    ASSERT_EQ(t.Start(), 0);
    EXPECT_EQ(t.PublishedInfo(), InfoFile("FILE.ZIP", "sound", "HTMLMID", c.value)) << c.written;
  }
}

TEST_F(SevenPlusPublish, NextQueueNameWhenTheFirstIsTaken) {
  // The clock that makes the first name tried 1a2b3c4c.
  const std::int64_t clock = 0x1A2B3C4B + kDosEpoch;
  ASSERT_EQ(clock, Utc(1993, 11, 29, 11, 51, 39));
  st.WriteText("mail/send/1A2B3C4C.SRV", "taken\n");
  st.MakeFolder("htmlib");
  PutFile("htmlib", "Holiday pictures");
  ASSERT_EQ(Start("1993-11-29 11:51:39"), 0);
  EXPECT_EQ(st.List("mail/send"), (std::vector<std::string>{"1A2B3C4C.SRV", "1a2b3c4d.srv"}));
  EXPECT_EQ(st.ReadText("mail/send/1A2B3C4C.SRV"), "taken\n");
  const std::string text = st.ReadText("mail/send/1a2b3c4d.srv");
  EXPECT_TRUE(text.starts_with("P\nDL1ABC\nDL1ABC@DB0XYZ.DEU.EU\nZap Information file.\nINFO1A2B3C4D\n\n")) << text;
  EXPECT_EQ(DecodeSevenPlus(text).bytes, InfoFile("FILE.ZIP", "Holiday pictures", "HTMLIB", kFileTime));
}

TEST_F(SevenPlusPublish, FailuresLeaveTheMessageAndNoWorkFiles) {
  struct Case {
    const char* what;
    std::string go_line;
    std::function<void(SevenPlusStation&)> prepare;
  };
  const std::string go = GoLine("file.zip");
  auto in_htmlib = [](SevenPlusStation& t) {
    t.st.MakeFolder("htmlib");
    t.PutFile("htmlib", "Holiday pictures");
  };
  // A file and a list line for it waiting where a name with ".." leads.
  auto outside = [](SevenPlusStation& t) {
    t.st.MakeFolder("htmlib");
    t.PutFile(".", "outside");
    t.st.WriteText("FILENAME.LST", "../file.zip outside\n..\\file.zip outside\n");
  };
  const Case cases[] = {
      {"no packet.ini", go, [&](SevenPlusStation& t) { in_htmlib(t); t.st.Remove("packet.ini"); }},
      {"file found nowhere", go, [](SevenPlusStation& t) { t.st.MakeFolder("pub/a/b"); }},
      {"file only in a dot folder", go, [](SevenPlusStation& t) {
         t.st.MakeFolder("pub/.old");
         t.PutFile("pub/.old", "hidden");
       }},
      {"no FILENAME.LST", go, [&](SevenPlusStation& t) { in_htmlib(t); t.st.Remove("htmlib/FILENAME.LST"); }},
      {"no list line", go, [&](SevenPlusStation& t) {
         in_htmlib(t);
         t.st.WriteText("htmlib/FILENAME.LST", "OTHER.ZIP x\n");
       }},
      {"no PERSONAL.TXT", go, [&](SevenPlusStation& t) { in_htmlib(t); t.st.Remove("PERSONAL.TXT"); }},
      {"no TEMP folder", go, [&](SevenPlusStation& t) { in_htmlib(t); t.st.Remove("TEMP"); }},
      {"TEMP is a file", go, [&](SevenPlusStation& t) {
         in_htmlib(t);
         t.st.Remove("TEMP");
         t.st.WriteText("TEMP", "");
       }},
      {"no mail/send folder", go, [&](SevenPlusStation& t) { in_htmlib(t); t.st.Remove("mail/send"); }},
      {"found entry is a folder", go, [](SevenPlusStation& t) {
         t.st.MakeFolder("htmlib/file.zip");
         t.st.WriteText("htmlib/FILENAME.LST", "file.zip folder\n");
       }},
      {"go_7+ line without a name", " go_7+. 001 of 003", in_htmlib},
      {"200-character name", GoLine(std::string(200, 'n')), in_htmlib},
      // Names that would reach outside the folders searched.
      {"name with ../", GoLine("../file.zip"), outside},
      {"name with ..\\", GoLine("..\\file.zip"), outside},
      {"absolute name", GoLine("/" + std::string(200, 'x')), in_htmlib},
      {"name with a drive", GoLine("c:file.zip"), in_htmlib},
      {"name ..", GoLine(".."), [](SevenPlusStation& t) {
         t.st.MakeFolder("htmlib/sub");
         t.st.WriteText("FILENAME.LST", ".. up\n");
       }},
  };
  for (const Case& c : cases) {
    SevenPlusStation t;
    t.UseMessage(c.go_line);
    c.prepare(t);
    ASSERT_EQ(t.Start(), 0) << c.what;
    t.ExpectNothingPublished(c.what);
  }
}

TEST_F(SevenPlusPublish, LongNameIsCutTo24Characters) {
  const std::string name(24, 'n');
  UseMessage(GoLine(name + std::string(176, 'x')));
  st.MakeFolder("htmlib");
  st.WriteBytes("htmlib/" + name, "data");
  SetWriteTime(st.Path("htmlib/" + name), Utc(2026, 3, 5, 8, 0, 10));
  st.WriteText("htmlib/FILENAME.LST", name + " Long one\n");
  ASSERT_EQ(Start(), 0);
  Queued q = TheQueuedMessage();
  EXPECT_EQ(q.code.bytes, InfoFile(std::string(24, 'N'), "Long one", "HTMLIB", kFileTime));
  EXPECT_EQ(q.code.name, std::string(23, 'N') + "N.INF");
}

TEST_F(SevenPlusPublish, WithoutPubDirTheCurrentFolderIsSearched) {
  // A packet.ini of binary bytes: no line is a PUB_DIR line.
  std::string binary;
  for (int i = 0; i < 2000; ++i) binary.push_back(static_cast<char>(i * 37 % 251));
  st.WriteBytes("packet.ini", binary);
  st.MakeFolder("cwd/sub");
  PutFile("cwd/sub", "below the current folder");
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(PublishedInfo(), InfoFile("FILE.ZIP", "below the current folder", "sub", kFileTime));
  EXPECT_EQ(st.List("TEMP"), std::vector<std::string>{});
}

TEST_F(SevenPlusPublish, FoundInTheCurrentFolderItselfReadsItsList) {
  st.WriteText("packet.ini", "[PUBLIC]\nCALL=N0CALL\n");
  PutFile("cwd", "in the current folder");
  ASSERT_EQ(Start(), 0);
  // The current folder holds the file: its list is read, its name is the
  // folder line.
  EXPECT_EQ(PublishedInfo(), InfoFile("FILE.ZIP", "in the current folder", "cwd", kFileTime));
}

TEST_F(SevenPlusPublish, PubDirAfterBinaryLines) {
  st.WriteBytes("packet.ini", Bytes("\0\1\2\377\r\n= =\r\n\t\t\r\n") + "PUB_DIR = " + st.Path("pub") + "\r\n");
  st.MakeFolder("pub/a");
  PutFile("pub/a", "found");
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(PublishedInfo(), InfoFile("FILE.ZIP", "found", "a", kFileTime));
}

TEST_F(SevenPlusPublish, LinksThatLoopAreNotFollowedRound) {
  for (bool file_present : {true, false}) {
    SevenPlusStation t;
    t.st.MakeFolder("pub/a/b");
    fs::create_directory_symlink(t.st.Path("pub"), t.st.Path("pub/a/loop"));
    fs::create_directory_symlink(t.st.Path("pub/a"), t.st.Path("pub/a/b/up"));
    fs::create_directory_symlink(t.st.Path("pub/a/b"), t.st.Path("pub/a/b/self"));
    fs::create_directory_symlink(t.st.Path("pub/a"), t.st.Path("pub/m"));
    t.st.MakeFolder("pub/z");
    if (file_present) t.PutFile("pub/z", "past the loops");
    ASSERT_EQ(t.Start(), 0);
    if (file_present) {
      EXPECT_EQ(t.PublishedInfo(), InfoFile("FILE.ZIP", "past the loops", "z", kFileTime));
    } else {
      t.ExpectNothingPublished("loops, no file");
    }
  }
}

TEST_F(SevenPlusPublish, ThousandsOfFolders) {
  for (int i = 0; i < 3000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "pub/f%04d/g", i);
    st.MakeFolder(name);
  }
  PutFile("pub/f2999/g", "the last of many");
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(PublishedInfo(), InfoFile("FILE.ZIP", "the last of many", "g", kFileTime));
}

TEST_F(SevenPlusPublish, UnreadableFolderIsPassedOver) {
  if (geteuid() == 0) GTEST_SKIP() << "every folder is readable to root";
  st.MakeFolder("pub/a");
  st.MakeFolder("pub/b");
  PutFile("pub/b", "readable");
  fs::permissions(st.Path("pub/a"), fs::perms::none);
  ASSERT_EQ(Start(), 0);
  fs::permissions(st.Path("pub/a"), fs::perms::owner_all);
  EXPECT_EQ(PublishedInfo(), InfoFile("FILE.ZIP", "readable", "b", kFileTime));
}

TEST_F(SevenPlusPublish, WithoutTheEncoderLibraryNothingIsQueued) {
  // A copy of the program alone: no library lies beside it.
  const fs::path program = ProgramUnderTest();
  const fs::path library = program.parent_path() / LibraryFileName();
  const std::string copy = st.Path("bin/" + program.filename().string());
  st.MakeFolder("bin");
  fs::copy_file(program, copy);
  // Nor is a library in the current folder or the work folder taken.
  fs::copy_file(library, st.Path("TEMP/" + LibraryFileName()));
  fs::copy_file(library, st.Path("cwd/" + LibraryFileName()));
  // An encoding an earlier run left behind must not go out as this one's.
  st.WriteText("TEMP/ILEF.7pl", " go_7+. stale\n");
  st.MakeFolder("htmlib");
  PutFile("htmlib", "Holiday pictures");
  ASSERT_EQ(RunProgram(copy, st, st.Path("cwd")), 0);
  EXPECT_EQ(st.ReadText("mail/x.msg"), message);
  EXPECT_EQ(st.List("mail/send"), std::vector<std::string>{});
  EXPECT_EQ(st.List("TEMP"), std::vector<std::string>{LibraryFileName()});

  // The same copy with the library put beside it publishes.
  fs::copy_file(library, st.Path("bin/" + LibraryFileName()));
  ASSERT_EQ(RunProgram(copy, st, st.Path("cwd")), 0);
  EXPECT_EQ(PublishedInfo(), InfoFile("FILE.ZIP", "Holiday pictures", "HTMLIB", kFileTime));
  EXPECT_EQ(st.List("TEMP"), std::vector<std::string>{LibraryFileName()});
}

}  // namespace
}  // namespace vellumix::testing

#endif  // _WIN32
