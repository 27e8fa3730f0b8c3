// The platform layer's promises, checked alike on every platform it is
// built for (the Windows build runs these under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/character_marks.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "platform/test_seams.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

#ifdef _WIN32
#include <windows.h>
#undef DeleteFile
#undef ReplaceFile
#endif

namespace vellumix {
namespace {

using testing::ScratchStation;

// The encoder library as the build leaves it beside the program.
#ifdef _WIN32
constexpr const char* kLibraryFile = "QUAIL7PL.DLL";
#else
constexpr const char* kLibraryFile = "libquail7pl.so";
#endif

// Leaves a file out of folder listings the way the platform hides it.
std::string HiddenName(const ScratchStation& st, const std::string& name) {
#ifdef _WIN32
  st.WriteText(name, "x");
  SetFileAttributesA(st.Path(name).c_str(), FILE_ATTRIBUTE_HIDDEN);
  return name;
#else
  std::size_t cut = name.rfind('/');
  std::string hidden = cut == std::string::npos ? "." + name : name.substr(0, cut + 1) + "." + name.substr(cut + 1);
  st.WriteText(hidden, "x");
  return hidden;
#endif
}

// Back to the test's own current folder at the end of a test.
class CurrentFolderKept {
 public:
  CurrentFolderKept() : saved_(std::filesystem::current_path()) {}
  ~CurrentFolderKept() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(Platform, LastWriteTimeKeepsTenthsOfMicroseconds) {
  const platform::FileTime cases[] = {{1773705600, 123456700}, {315532800, 0}, {-31536000, 500000000}};
  ScratchStation st;
  st.WriteText("f", "x");
  for (const platform::FileTime& time : cases) {
    SCOPED_TRACE(time.seconds);
    ASSERT_TRUE(platform::SetLastWriteTime(st.Path("f"), time));
    auto read = platform::LastWriteTime(st.Path("F"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->seconds, time.seconds);
    EXPECT_EQ(read->nanoseconds, time.nanoseconds);
  }
  EXPECT_FALSE(platform::LastWriteTime(st.Path("missing")).has_value());
  EXPECT_FALSE(platform::SetLastWriteTime(st.Path("missing"), cases[0]));
}

TEST(Platform, PackedLastWriteTimeIsTheLocalDateInDosForm) {
  ScratchStation st;
  st.WriteText("f", "x");
  // 15 Mar 2024 12:00:58 GMT: the same day in every zone within 11 hours of
  // GMT, and zones differ by whole minutes, so the seconds stay.
  ASSERT_TRUE(platform::SetLastWriteTime(st.Path("f"), {1710504058, 0}));
  auto packed = platform::PackedLastWriteTime(st.Path("f"));
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(*packed >> 16, (2024u - 1980u) << 9 | 3u << 5 | 15u);
  EXPECT_EQ(*packed & 0x1Fu, 29u);
  // Before the DOS epoch: 1 Jan 1980, midnight.
  ASSERT_TRUE(platform::SetLastWriteTime(st.Path("f"), {157766400, 0}));
  EXPECT_EQ(platform::PackedLastWriteTime(st.Path("f")).value_or(0), 0x00210000u);
  EXPECT_FALSE(platform::PackedLastWriteTime(st.Path("missing")).has_value());
}

TEST(Platform, ListFolderMarksHiddenEntriesAndSortsByName) {
  ScratchStation st;
  st.MakeFolder("list/sub");
  st.WriteText("list/b.txt", "x");
  st.WriteText("list/A.txt", "x");
  const std::string secret = platform::LastPathElement(HiddenName(st, "list/secret")).data();
  auto entries = platform::ListFolder(st.Path("LIST"));
  ASSERT_TRUE(entries.has_value());
  // Hidden entries are listed and marked, so that a listing answers as the
  // existence test does; walks leave them out by the mark.
  std::vector<std::string> names;
  for (const auto& e : *entries) {
    names.push_back(e.name);
    EXPECT_EQ(e.is_folder, e.name == "sub") << e.name;
    EXPECT_EQ(e.hidden, e.name == secret) << e.name;
  }
  std::vector<std::string> expected = {"A.txt", "b.txt", "sub", secret};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  auto empty = platform::ListFolder(st.Path("list/sub"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(platform::ListFolder(st.Path("missing")).has_value());
}

TEST(Platform, IdentifyFolderSeesOneFolderThroughEverySpelling) {
  ScratchStation st;
  st.MakeFolder("pub/a");
  st.MakeFolder("pub/b");
  auto a = platform::IdentifyFolder(st.Path("pub/a"));
  ASSERT_TRUE(a.has_value());
  for (const std::string& spelling : {st.home() + "PUB\\A", st.home() + "pub/a/", st.home() + "pub\\b\\..\\a"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(platform::IdentifyFolder(spelling), a);
  }
  EXPECT_NE(platform::IdentifyFolder(st.Path("pub/b")), a);
  EXPECT_FALSE(platform::IdentifyFolder(st.Path("pub/c")).has_value());
}

TEST(Platform, FilesAreReadWrittenAndRewound) {
  ScratchStation st;
  st.WriteText("f", "old contents");
  platform::File out = platform::File::Create(st.Path("F"));
  ASSERT_TRUE(out.is_open());
  ASSERT_TRUE(out.Write("new", 3));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(st.ReadBytes("f"), "new");

  platform::File in = platform::File::OpenForReading(st.Path("f"));
  ASSERT_TRUE(in.is_open());
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);
  ASSERT_TRUE(in.Rewind());
  EXPECT_EQ(in.Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "ne");

  EXPECT_FALSE(platform::File::OpenForReading(st.Path("mail")).is_open());
  EXPECT_FALSE(platform::File::OpenForReading(st.Path("missing")).is_open());
  EXPECT_FALSE(platform::File::Create(st.Path("missing/f")).is_open());
}

#ifndef _WIN32
// A read that comes short at the size the file had when it was opened has
// met the end: the system is not asked again (a refused read would show).
TEST(Platform, AShortReadAtTheSizeOnOpeningEndsTheFile) {
  ScratchStation st;
  st.WriteBytes("f", "abc");
  platform::File in = platform::File::OpenForReading(st.Path("f"));
  ASSERT_TRUE(in.is_open());
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 3);
  {
    testing::SystemCallFaults faults;
    ASSERT_TRUE(faults.Fail("read", 1, EIO, 10));
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);
  }
  // A read that fills what was asked says nothing of the end.
  platform::File again = platform::File::OpenForReading(st.Path("f"));
  EXPECT_EQ(again.Read(buffer, 3), 3);
  testing::SystemCallFaults faults;
  ASSERT_TRUE(faults.Fail("read", 1, EIO));
  EXPECT_EQ(again.Read(buffer, sizeof buffer), -1);
}
#endif

// The tests leave the disk's own flush out; here it is made for real, on a
// file and on its folder, and a flush of what cannot be flushed fails.
TEST(Platform, FlushesReachTheDisk) {
  testing::DiskFlushGuard flushes;
  ScratchStation st;
  platform::File out = platform::File::Create(st.Path("f"));
  ASSERT_TRUE(out.is_open());
  ASSERT_TRUE(out.Write("data", 4));
  EXPECT_TRUE(out.Sync());
  EXPECT_TRUE(out.Close());
  EXPECT_TRUE(platform::SyncFolder(st.home()));
#ifndef _WIN32
  // Windows writes a folder's names through itself: nothing there to fail.
  EXPECT_FALSE(platform::SyncFolder(st.Path("missing/")));
#endif
}

TEST(Platform, ReplaceAndMoveAndDelete) {
  ScratchStation st;
  st.WriteText("page", "page");
  st.WriteText("Message", "message");
  EXPECT_TRUE(platform::ReplaceFile(st.Path("page"), st.Path("message")));
  EXPECT_EQ(st.ReadText("Message"), "page");
  EXPECT_FALSE(st.Exists("page"));

  // A name that differs only in case is taken.
  st.WriteText("tmp", "new");
  EXPECT_EQ(platform::MoveNoReplace(st.Path("tmp"), st.Path("MESSAGE")), platform::MoveResult::kTargetExists);
  EXPECT_EQ(st.ReadText("Message"), "page");
  EXPECT_EQ(platform::MoveNoReplace(st.Path("missing"), st.Path("other")), platform::MoveResult::kFailed);

  EXPECT_TRUE(platform::DeleteFile(st.Path("TMP")));
  EXPECT_FALSE(st.Exists("tmp"));
  EXPECT_FALSE(platform::DeleteFile(st.Path("tmp")));
}

// What is not there is told apart from every other refusal by the error's
// kind, not by the system's words, which differ by system and language;
// a reason written earlier holds those words, so they are known too.
TEST(Platform, AFileOrFolderNotThereIsToldByItsKind) {
  ScratchStation st;
  st.WriteText("plain", "x");
  st.MakeFolder("folder");
  const std::vector<std::string> known = platform::NotFoundWords();
  struct Case {
    const char* what;
    platform::SystemError error;
    bool not_found;
  };
  const Case cases[] = {
      {"a missing file", platform::InputStream::Open(st.Path("gone.msg")).error(), true},
      {"a file in a missing folder", platform::InputStream::Open(st.Path("gone/x.msg")).error(), true},
      {"a missing folder made current", platform::CurrentFolderChange(st.Path("gone")).error(), true},
      {"a file below a file", platform::InputStream::Open(st.Path("plain/x.msg")).error(), true},
      {"a folder opened as a file", platform::InputStream::Open(st.Path("folder")).error(), false},
      {"a refusal of the layer's own", platform::RefusedByLayer("x", "the folder is missing"), false},
      {"a missing folder the layer tells", platform::NotFoundByLayer("x", "the folder is missing"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.error.NotFound(), c.not_found) << c.error.code << " " << c.error.words;
    if (c.not_found && c.error.words != "the folder is missing") {
      EXPECT_NE(std::find(known.begin(), known.end(), c.error.words), known.end()) << c.error.words;
    }
  }
}

TEST(Platform, CurrentFolderFollowsAnySpelling) {
  CurrentFolderKept kept;
  ScratchStation st;
  st.MakeFolder("Work/Temp");
  ASSERT_TRUE(platform::SetCurrentFolder(st.home() + "WORK\\temp"));
  EXPECT_EQ(platform::IdentifyFolder(platform::CurrentFolder().value_or("")), platform::IdentifyFolder(st.Path("Work/Temp")));
  EXPECT_FALSE(platform::SetCurrentFolder(st.Path("missing")));
}

TEST(Platform, ReadClockTakesTheTestClock) {
  {
    testing::FixedClock clock;
    EXPECT_EQ(platform::ReadClock(), testing::kTestClockSeconds);
  }
  EXPECT_NE(platform::ReadClock(), testing::kTestClockSeconds);
}

TEST(Platform, LibraryComesFromTheSystemSearchButNeverTheCurrentFolder) {
  CurrentFolderKept kept;
  // The test binary does not sit beside the library; it is linked to it, so
  // the system's search finds it already loaded.
  platform::Result<platform::SharedLibrary> library = platform::SharedLibrary::Load("QUAIL7PL.DLL");
  ASSERT_TRUE(library) << library.error().Describe();
  EXPECT_TRUE(library->Symbol("Do7plus"));
  platform::Result<void*> no_entry = library->Symbol("NoSuchFunction");
  EXPECT_FALSE(no_entry);
  EXPECT_FALSE(no_entry.error().words.empty());
#ifndef _WIN32
  // The loader's own words name what is missing.
  EXPECT_NE(no_entry.error().words.find("NoSuchFunction"), std::string::npos) << no_entry.error().words;
#endif

  // A copy under another name in the current folder is code the TEMP work
  // folder could supply: it must not be loaded.
  ScratchStation st;
#ifdef _WIN32
  const std::string copy_file = "OTHER7PL.DLL";
#else
  const std::string copy_file = "libother7pl.so";
#endif
  std::filesystem::copy_file(std::string(VELLUMIX_BUILD_DIR) + "/" + kLibraryFile, st.Path(copy_file));
  ASSERT_TRUE(platform::SetCurrentFolder(st.home()));
  EXPECT_FALSE(platform::SharedLibrary::Load("OTHER7PL.DLL"));
  platform::Result<platform::SharedLibrary> none = platform::SharedLibrary::Load("NOSUCH.DLL");
  ASSERT_FALSE(none);
  // The file tried, and the system's words for why it did not load.
  EXPECT_NE(platform::LowerAscii(none.error().path).find("nosuch"), std::string::npos) << none.error().path;
  EXPECT_FALSE(none.error().words.empty());
}

#ifdef _WIN32
// A drive with no disk, a file that cannot be opened or a crash must show
// no box on a station that nobody watches.
TEST(Platform, QuietSystemErrorsLeavesNoBoxToShow) {
  const UINT before = GetErrorMode();
  SetErrorMode(0);
  platform::QuietSystemErrors();
  const UINT quiet = GetErrorMode();
  SetErrorMode(before);
  EXPECT_EQ(quiet & SEM_FAILCRITICALERRORS, static_cast<UINT>(SEM_FAILCRITICALERRORS));
  EXPECT_EQ(quiet & SEM_NOOPENFILEERRORBOX, static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
  EXPECT_EQ(quiet & SEM_NOGPFAULTERRORBOX, static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
}
#endif

#ifdef _WIN32
// A console to write to, for as long as the test runs: the one the test
// binary has, or one of its own. Wine gives a program a console only when
// it starts on a terminal: scripts/test-windows.sh runs these tests in one
// and asks for it (VELLUMIX_TEST_CONSOLE).
class ConsoleForTest {
 public:
  ConsoleForTest() {
    handle_ = Open();
    allocated_ = handle_ == INVALID_HANDLE_VALUE && AllocConsole();
    if (allocated_) handle_ = Open();
    code_page_ = GetConsoleOutputCP();
  }
  ~ConsoleForTest() {
    SetConsoleOutputCP(code_page_);
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (allocated_) FreeConsole();
  }
  HANDLE handle() const { return handle_; }
  bool missing() const { return handle_ == INVALID_HANDLE_VALUE; }

 private:
  static HANDLE Open() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool allocated_ = false;
  UINT code_page_ = 0;
};

#define SKIP_WITHOUT_CONSOLE(console)                                                          \
  do {                                                                                         \
    if ((console).missing() && std::getenv("VELLUMIX_TEST_CONSOLE") != nullptr)                \
      FAIL() << "no console to write to, though VELLUMIX_TEST_CONSOLE asks for one";           \
    if ((console).missing()) GTEST_SKIP() << "no console to write to";                         \
  } while (false)

// Writes `text` with the standard output set to `handle` for the call.
void WriteStandardTextTo(HANDLE handle, std::string_view text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, handle);
  platform::WriteStandardText(platform::StandardStream::kOutput, text);
  SetStdHandle(STD_OUTPUT_HANDLE, output);
}

// The checker's letters in a console of any code page: written through the
// console's wide-character call, "M\xFCll \x80" shows as "Müll €" under code
// page 850 too, where the bytes themselves would show "M³ll Ç"; a letter
// the station's text carries as a mark shows as itself, with its code.
TEST(Platform, StandardTextShowsTheStationsLettersInAConsole) {
  ConsoleForTest console;
  SKIP_WITHOUT_CONSOLE(console);
  SetConsoleOutputCP(850);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console.handle(), &info));
  WriteStandardTextTo(console.handle(), "M\xFCll \x80 " + platform::CharacterMark(0x393));
  const std::wstring expected = L"M\u00FCll \u20AC \u0393 (U+0393)";
  wchar_t shown[32] = {};
  DWORD read = 0;
  ReadConsoleOutputCharacterW(console.handle(), shown, static_cast<DWORD>(expected.size()), info.dwCursorPosition,
                              &read);
  EXPECT_EQ(std::wstring(shown, read), expected);
}

// What more, find and findstr read: a pipe gets the console's code page,
// a letter that code page has as the letter with its code, one it lacks as
// the code alone, and lines that end in CR LF.
TEST(Platform, StandardTextToAPipeIsInTheConsolesCodePage) {
  ConsoleForTest console;
  SKIP_WITHOUT_CONSOLE(console);
  struct Case {
    UINT code_page;
    std::string bytes;
  };
  const Case cases[] = {
      {850, "M\x81hlheim U+0393\r\n"},           // 850 has no Greek capital gamma
      {437, "M\x81hlheim \xE2 (U+0393)\r\n"},    // 437 has it
      {1252, "M\xFChlheim U+0393\r\n"},           // the station's own bytes
  };
  for (const Case& c : cases) {
    if (!SetConsoleOutputCP(c.code_page)) {
      ADD_FAILURE() << "the console takes no code page " << c.code_page;
      continue;
    }
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 1 << 16));
    WriteStandardTextTo(write_end, "M\xFChlheim " + platform::CharacterMark(0x393) + "\n");
    CloseHandle(write_end);
    char bytes[128];
    DWORD read = 0;
    std::string got;
    while (ReadFile(read_end, bytes, sizeof bytes, &read, nullptr) && read > 0) got.append(bytes, read);
    CloseHandle(read_end);
    EXPECT_EQ(got, c.bytes) << "code page " << c.code_page;
  }
  // A command prompt may keep a pipe in a temporary file of its own (Wine's
  // cmd.exe does: %TEMP%\CMDxxxx.tmp); any other file gets the station's bytes.
  ASSERT_TRUE(SetConsoleOutputCP(850));
  wchar_t temp[MAX_PATH + 1];
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  ScratchStation st;
  const std::wstring kept_pipe = std::wstring(temp) + L"CMD" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const std::wstring plain_file = std::filesystem::path(st.Path("report.txt")).wstring();
  for (const auto& [file, bytes] : {std::pair<std::wstring, std::string>{kept_pipe, "M\x81hlheim\r\n"},
                                    std::pair<std::wstring, std::string>{plain_file, "M\xFChlheim\r\n"}}) {
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    WriteStandardTextTo(out, "M\xFChlheim\n");
    CloseHandle(out);
    std::ifstream written(std::filesystem::path(file), std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    written.close();
    EXPECT_EQ(got, bytes) << std::filesystem::path(file).string();
    DeleteFileW(file.c_str());
  }
}
#endif

TEST(Paths, ComponentsAreMatchedWithoutRegardToCase) {
  ScratchStation st;
  st.WriteText("htmlib/Logo.GIF", "x");
  EXPECT_TRUE(platform::Exists(st.home() + "HTMLIB\\logo.gif"));
  EXPECT_TRUE(platform::Exists(st.home() + "htmlib/LOGO.gif"));
  EXPECT_FALSE(platform::Exists(st.home() + "HTMLIB\\logo.gi"));
  // A new file gets its name as written, inside the folder that was found.
  platform::OutputStream out = platform::OutputStream::Create(st.home() + "HTMLIB\\New.Txt");
  EXPECT_TRUE(out.Close());
  EXPECT_TRUE(st.Exists("htmlib/New.Txt"));
}

// Both ways the host's file system may move: in one step, or by a link and
// an unlink where it has no one-step move that refuses a target.
TEST(Paths, MoveNoReplaceNeverOverwrites) {
  for (bool one_step_refused : {false, true}) {
    SCOPED_TRACE(one_step_refused ? "link, then unlink" : "one step");
    vellumix::testing::OneStepMoveRefusal refusal(one_step_refused);
    ScratchStation st;
    st.WriteText("a", "new");
    st.WriteText("B", "old");
    EXPECT_EQ(platform::MoveNoReplace(st.Path("a"), st.Path("b")), platform::MoveResult::kTargetExists);
    EXPECT_EQ(st.ReadText("B"), "old");
    EXPECT_EQ(platform::MoveNoReplace(st.Path("a"), st.Path("c")), platform::MoveResult::kMoved);
    EXPECT_FALSE(st.Exists("a"));
    EXPECT_EQ(st.ReadText("c"), "new");
  }
}

// A walk's open folder answers every question as the path-based calls do,
// whatever the case of the name and whatever lies under it.
TEST(OpenFolder, AnswersAsThePathBasedCalls) {
  ScratchStation st;
  st.WriteText("tree/Mixed.ZIP", "x");
  st.WriteText("tree/exact.zip", "x");
  st.MakeFolder("tree/Sub");
  st.WriteText("tree/Sub/inner.txt", "x");
  st.MakeFolder("tree/.hidden");
#ifndef _WIN32
  std::filesystem::create_symlink("nowhere", st.Path("tree/Dangling.zip"));
  std::filesystem::create_symlink("Sub", st.Path("tree/Link"));
#endif
  const std::string folder = st.home() + "TREE\\";
  platform::OpenFolder open = platform::OpenFolder::Open(folder);
  const char* names[] = {"Mixed.ZIP", "mixed.zip", "MIXED.ZIP", "exact.zip", "EXACT.ZIP", "sub",
                         "dangling.zip", "Dangling.zip", "link", "missing.zip", "inner.txt"};
  for (const char* name : names) EXPECT_EQ(open.Has(name), platform::Exists(folder + name)) << name;
  EXPECT_EQ(open.Id(), platform::IdentifyFolder(folder));
  std::optional<std::vector<platform::FolderEntry>> listed = open.List();
  std::optional<std::vector<platform::FolderEntry>> by_path = platform::ListFolder(folder);
  ASSERT_TRUE(listed && by_path);
  ASSERT_EQ(listed->size(), by_path->size());
  for (std::size_t i = 0; i < listed->size(); ++i) {
    EXPECT_EQ((*listed)[i].name, (*by_path)[i].name);
    EXPECT_EQ((*listed)[i].is_folder, (*by_path)[i].is_folder) << (*listed)[i].name;
    EXPECT_EQ((*listed)[i].hidden, (*by_path)[i].hidden) << (*listed)[i].name;
  }
  platform::OpenFolder sub = open.Enter("Sub");
  EXPECT_TRUE(sub.Has("INNER.TXT"));
  EXPECT_EQ(sub.Id(), platform::IdentifyFolder(folder + "Sub\\"));
  platform::OpenFolder missing = platform::OpenFolder::Open(st.home() + "nothere\\");
  EXPECT_FALSE(missing.Has("x"));
  EXPECT_FALSE(missing.List());
}

// A folder is found once a run, whatever it is asked for next; the run's own
// move of a folder and a change of the current folder must still show.
TEST(Paths, FoldersFoundOnceFollowTheRunsOwnChanges) {
  CurrentFolderKept kept;
  ScratchStation st;
  st.WriteText("Box/f.txt", "x");
  st.WriteText("One/Sub/a.txt", "x");
  st.WriteText("Two/SUB/b.txt", "x");
  const std::string box = st.home() + "BOX\\";
  EXPECT_TRUE(platform::Exists(box + "F.TXT"));
  EXPECT_TRUE(platform::IsFolder(box));
  ASSERT_TRUE(platform::ReplaceFile(st.home() + "box", st.home() + "Moved"));
  EXPECT_FALSE(platform::Exists(box + "f.txt"));
  EXPECT_FALSE(platform::IsFolder(box));
  EXPECT_TRUE(platform::Exists(st.home() + "MOVED\\f.txt"));
  // "sub" is another folder from each current folder.
  ASSERT_TRUE(platform::SetCurrentFolder(st.home() + "one"));
  EXPECT_TRUE(platform::Exists("sub\\A.TXT"));
  ASSERT_TRUE(platform::SetCurrentFolder(st.home() + "two"));
  EXPECT_TRUE(platform::Exists("sub\\B.TXT"));
  EXPECT_FALSE(platform::Exists("sub\\A.TXT"));
}

// Names matched without regard to case come from one listing per folder:
// the run's own creations, moves and deletions must show in the answers.
TEST(Paths, CaseMatchingFollowsTheRunsOwnChanges) {
  ScratchStation st;
  st.WriteText("Box/Old.TXT", "x");
  const std::string box = st.home() + "BOX\\";
  EXPECT_TRUE(platform::Exists(box + "old.txt"));
  EXPECT_TRUE(platform::DeleteFile(box + "OLD.txt"));
  EXPECT_FALSE(platform::Exists(box + "old.txt"));
  EXPECT_TRUE(platform::OutputStream::Create(box + "New.Txt").Close());
  EXPECT_TRUE(platform::Exists(box + "NEW.TXT"));
  EXPECT_EQ(platform::MoveNoReplace(box + "new.txt", box + "Moved.Txt"), platform::MoveResult::kMoved);
  EXPECT_FALSE(platform::Exists(box + "NEW.TXT"));
  EXPECT_TRUE(platform::Exists(box + "moved.txt"));
  EXPECT_EQ(platform::MoveNoReplace(box + "nothing", box + "MOVED.TXT"), platform::MoveResult::kTargetExists);
  EXPECT_TRUE(platform::ReplaceFile(box + "MOVED.TXT", box + "Last.Txt"));
  EXPECT_FALSE(platform::Exists(box + "moved.txt"));
  EXPECT_TRUE(platform::Exists(box + "LAST.TXT"));
  EXPECT_EQ(st.List("Box"), std::vector<std::string>{"Last.Txt"});
}

}  // namespace
}  // namespace vellumix
