// Do7plus, called as the program calls it: a bare name in the current
// folder. What it writes is read back by the tests' own decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <utime.h>
#endif

#include "quail7pl.h"
#include "tests/support/sevenplus_check_vector.h"
#include "tests/support/sevenplus_decoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Decoded = vellumix::testing::DecodedSevenPlus;
using vellumix::testing::CheckVectorLine;
using vellumix::testing::DecodeSevenPlus;
using vellumix::testing::kCheckVectorFile;

// Each test runs in a fresh scratch folder that is also the current folder, because Do7plus gets a
// bare name and its output is looked for beside the input. A test writes an input file, calls
// Do7plus, then checks the return value, the exact set of names in the folder and the decoded
// output. The folder listing matters as much as the decoding: it shows that no temporary or
// half-made file was left. The current folder and, for the time test, the TZ variable belong to
// the whole process, so both are put back afterwards.
Bytes AsBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Random bytes that surely hold the ones a text path would mangle.
Bytes TrickyBytes(std::size_t size, unsigned seed) {
  // A fixed seed makes mt19937 give the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  const unsigned char tricky[] = {0x00, 0x1A, 0x0D, 0x0A, 0xFF};
  // The five values take turns at indexes 0, 7, 14, 21 and 28, then start over at 35. It takes 29
  // bytes to hold them all; a size of 1 gives just 0x00.
  for (std::size_t i = 0; i < size; i += 7) bytes[i] = tricky[(i / 7) % 5];
  return bytes;
}


class Do7plusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = fs::current_path();
    std::random_device seed;
    do {
      // create_directory returns false when the folder already exists, so a name in use leads to
      // another random number instead of a shared folder.
      scratch_ = fs::temp_directory_path() / ("quail7pl_test_" + std::to_string(seed()));
    } while (!fs::create_directory(scratch_));
    fs::current_path(scratch_);
  }
  void TearDown() override {
    // Leave the folder before deleting it: Windows does not remove a process's current folder.
    fs::current_path(saved_cwd_);
    // With an error code, remove_all reports a failed cleanup here instead of throwing out of
    // TearDown.
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  static void WriteFile(const std::string& name, const Bytes& bytes) {
    // Binary mode keeps 0x0A from becoming CR LF on Windows, which would change both size and
    // content.
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  // A file that cannot be opened reads as an empty string, so a missing output shows up in the
  // caller's size or decode check.
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the scratch folder, sorted.
  static std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorting is by character code, so "TEST.7pl" comes before
    // "TEST.INF", and expected lists must follow that order.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The file decoded; it must hold the code alone, lines ended by CR LF.
  static Decoded DecodeFile(const std::string& name) {
    Decoded d = DecodeSevenPlus(ReadFile(name));
    // A layout fault is reported through the same error field, so callers need one check; a
    // decoding error already there is kept.
    if (d.error.empty() && !d.code_alone) d.error = "not the code alone with CR LF line ends";
    return d;
  }

 private:
  fs::path saved_cwd_;
  fs::path scratch_;
};

TEST_F(Do7plusTest, WritesCheckVector) {
  WriteFile("TEST.INF", AsBytes(kCheckVectorFile));
  ASSERT_EQ(Do7plus("TEST.INF"), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"TEST.7pl", "TEST.INF"}));
  const std::string text = ReadFile("TEST.7pl");
  // Five lines of 69 characters plus CR LF. The size is asserted first so that the substr calls
  // below stay in range.
  ASSERT_EQ(text.size(), 5u * 71);
  // The fifth line is not compared with the vector; the decoder checks it below.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(AsBytes(text.substr(i * 71, 69)), AsBytes(CheckVectorLine(i))) << "line " << i;
  }
  const Decoded d = DecodeFile("TEST.7pl");
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.stop_stem, "TEST");
}

// Sets a file's last-write time from a local wall-clock reading, the inverse of
// what the library must do.
#ifdef _WIN32
bool SetLocalWriteTime(const char* name, int year, int month, int day, int hour,
                       int minute, int second) {
  SYSTEMTIME wall{};
  wall.wYear = static_cast<WORD>(year);
  wall.wMonth = static_cast<WORD>(month);
  wall.wDay = static_cast<WORD>(day);
  wall.wHour = static_cast<WORD>(hour);
  wall.wMinute = static_cast<WORD>(minute);
  wall.wSecond = static_cast<WORD>(second);
  FILETIME local;
  FILETIME utc;
  if (!SystemTimeToFileTime(&wall, &local) || !LocalFileTimeToFileTime(&local, &utc)) return false;
  // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs, and OPEN_EXISTING leaves the content
  // alone.
  HANDLE file = CreateFileA(name, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = SetFileTime(file, nullptr, nullptr, &utc) != 0;
  CloseHandle(file);
  return ok;
}

// Windows takes its zone from the system; nothing to force here.
struct ScopedTimeZone {};
#else
bool SetLocalWriteTime(const char* name, int year, int month, int day, int hour,
                       int minute, int second) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const utimbuf times{when, when};
  return when != -1 && utime(name, &times) == 0;
}

// Puts the process in a zone five hours east of UTC, so local time and UTC
// differ whatever zone the machine runs in.
class ScopedTimeZone {
 public:
  ScopedTimeZone() {
    const char* tz = std::getenv("TZ");
    // An unset TZ and an empty one are different states, so the flag is kept beside the text. The
    // text is copied because setenv may invalidate the pointer from getenv.
    had_tz_ = tz != nullptr;
    if (tz) saved_ = tz;
    // POSIX offsets are what is added to local time to reach UTC, so -5 lies east: 13:45:59 here
    // is 08:45:59 UTC.
    setenv("TZ", "QTZ-5", 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_tz_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::string saved_;
  bool had_tz_ = false;
};
#endif

TEST_F(Do7plusTest, StopLineHoldsLocalWriteTime) {
  // Must come before the write time is set and outlive the Do7plus call, so that both conversions
  // use the same zone.
  [[maybe_unused]] const ScopedTimeZone zone;
  WriteFile("TEST.INF", AsBytes(kCheckVectorFile));
  ASSERT_TRUE(SetLocalWriteTime("TEST.INF", 2024, 3, 15, 13, 45, 59));
  ASSERT_EQ(Do7plus("TEST.INF"), 0);
  const Decoded d = DecodeFile("TEST.7pl");
  ASSERT_EQ(d.error, "");
  // The high half 0x586F packs 2024-03-15 as (44 << 9) | (3 << 5) | 15, with years from 1980. The
  // low half 0x6DBD packs 13:45 and 29 two-second steps, so 59 seconds is stored as 58.
  EXPECT_EQ(d.dos_time, 0x586F6DBDu);
}

TEST_F(Do7plusTest, RoundTripsThroughDecoder) {
  // Sizes around the 62-byte code line: 61 and 62 fill one line, 63 needs a second. 31744 is 512
  // full lines, the largest size accepted.
  const std::size_t sizes[] = {1, 61, 62, 63, 31744};
  for (std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const Bytes original = TrickyBytes(size, static_cast<unsigned>(size));
    WriteFile("DATA.BIN", original);
    ASSERT_EQ(Do7plus("DATA.BIN"), 0);
    const std::string text = ReadFile("DATA.7pl");
    // Rounds up to whole code lines; three more lines surround them. For 63 bytes that is 2 + 3
    // lines, or 355 characters.
    const std::size_t code_lines = (size + 61) / 62;
    ASSERT_EQ(text.size(), (code_lines + 3) * 71);
    for (std::size_t at = 0; at < text.size(); at += 71) {
      ASSERT_EQ(text.substr(at + 69, 2), "\r\n") << "line " << at / 71;
    }
    const Decoded d = DecodeFile("DATA.7pl");
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(AsBytes(d.bytes), original);
    EXPECT_EQ(d.header_name, "DATA.BIN");
    EXPECT_EQ(d.name, "DATA.BIN");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"DATA.7pl", "DATA.BIN"}));
  }
}

// The output name keeps the case and length of the part before the first dot, while the header and
// stop line carry a capitalised name cut to eight letters and a three-letter extension. The full
// name must still come back from the decoder.
TEST_F(Do7plusTest, OutputNameFromFirstDot) {
  struct Case { const char* name; const char* output; const char* dos83; const char* stem; };
  const Case cases[] = {
      {"FILE.INF", "FILE.7pl", "FILE.INF", "FILE"},
      {"a.b.c", "a.7pl", "A.B.C", "A"},
      {"README", "README.7pl", "README", "README"},
      {"longfilename.text", "longfilename.7pl", "LONGFILE.TEX", "LONGFILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes original = TrickyBytes(100, 3);
    WriteFile(c.name, original);
    ASSERT_EQ(Do7plus(c.name), 0);
    std::vector<std::string> expected = {c.name, c.output};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
    const Decoded d = DecodeFile(c.output);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(AsBytes(d.bytes), original);
    EXPECT_EQ(d.header_name, c.dos83);
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.stop_stem, c.stem);
    // Both files go, so the next case's folder listing holds its own pair alone.
    fs::remove(c.name);
    fs::remove(c.output);
  }
}

// 31745 bytes would need a 513th code line. An input that exists must survive the refusal, and
// nothing may appear beside it.
TEST_F(Do7plusTest, RefusedFilesGiveNoOutput) {
  struct Case { const char* why; bool create; std::size_t size; };
  const Case cases[] = {
      {"missing", false, 0},
      {"empty", true, 0},
      {"one byte too large", true, 31745},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.create) WriteFile("FILE.INF", TrickyBytes(c.size, 5));
    EXPECT_EQ(Do7plus("FILE.INF"), -1);
    EXPECT_EQ(Entries(), c.create ? std::vector<std::string>{"FILE.INF"} : std::vector<std::string>{});
    // For the missing case, remove just returns false.
    fs::remove("FILE.INF");
  }
}

TEST_F(Do7plusTest, ReplacesEarlierOutput) {
  WriteFile("FILE.7pl", AsBytes("stale half file"));
  WriteFile("FILE.INF", AsBytes(kCheckVectorFile));
  ASSERT_EQ(Do7plus("FILE.INF"), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"FILE.7pl", "FILE.INF"}));
  const Decoded d = DecodeFile("FILE.7pl");
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(AsBytes(d.bytes), AsBytes(kCheckVectorFile));
}

TEST_F(Do7plusTest, LeavesNoTemporaryWhenOutputCannotBePlaced) {
  // A folder squatting on the output name makes the final rename fail.
  fs::create_directory("FILE.7pl");
  WriteFile("FILE.INF", AsBytes(kCheckVectorFile));
  EXPECT_EQ(Do7plus("FILE.INF"), -1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"FILE.7pl", "FILE.INF"}));
  // An empty folder could be deleted by careless cleanup, so its survival is checked as well as
  // its name.
  EXPECT_TRUE(fs::is_directory("FILE.7pl"));
}

TEST_F(Do7plusTest, NullNameIsRefused) {
  EXPECT_EQ(Do7plus(nullptr), -1);
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
