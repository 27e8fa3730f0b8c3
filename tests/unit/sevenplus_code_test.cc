// Tests of the 7plus encoder: the pure encoding against the format's check
// vector and its own rules, and Do7plus end to end, through the tests' own
// decoder (tests/support), which shares no code with the encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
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
#include "sevenplus_code.h"
#include "tests/support/sevenplus_decoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Decoded = vellumix::testing::DecodedSevenPlus;
using vellumix::testing::DecodeSevenPlus;
using vellumix::testing::SevenPlusDigit;
using vellumix::testing::SevenPlusLineTailError;

// CRC with polynomial x^16 + x^12 + x^5 + 1, one bit at a time: the byte's
// bits shift in at the bottom, a bit leaving the top folds the polynomial in.
// A form unlike both the encoder's table and the decoder's.
std::uint16_t BitCrc(std::uint16_t crc, unsigned char byte) {
  for (int bit = 7; bit >= 0; --bit) {
    const bool out = crc & 0x8000;
    crc = static_cast<std::uint16_t>((crc << 1) | ((byte >> bit) & 1));
    if (out) crc ^= 0x1021;
  }
  return crc;
}

Decoded DecodeLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return DecodeSevenPlus(text);
}

Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

Bytes AsBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Random bytes that surely hold the ones a text path would mangle.
Bytes TrickyBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  const unsigned char tricky[] = {0x00, 0x1A, 0x0D, 0x0A, 0xFF};
  for (std::size_t i = 0; i < size; i += 7) bytes[i] = tricky[(i / 7) % 5];
  return bytes;
}

// ---------------------------------------------------------------------------
// The check vector.

const std::string kTestInf =
    "FILE.ZIP\r\nHoliday pictures\r\nHTMLIB\r\nCORVIN\r\nGO INFO\r\n"
    "The quick brown fox jumps over the lazy dog.\r\n";

const char* const kCheckLines[] = {
    "20676f5f372b2e20303031206f662030303120544553542e494e46202020202030303030303939203030383020303032202837504c55532076322e322920b0b1b22abe3c27",
    "2f544553542e494e462f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2fb0b1b22a7be342",
    "ef5b905cc92cdaa28841bf23c328c4ea65e5aa35374a9560af78d1cc4f993b33cb258f615eaed59263958fa13c9658ab34c9d424eee85287e7a98eab5d9787e8ed46219d73",
    "94b0f33c33a858c1fa88c5a682418d6355c5af4b9e3b5b46dda98eab21b15ec731f0a6758b4b7e26212121212121212121212121212121212121212121212121f8a9218678",
};

// ---------------------------------------------------------------------------
// Pure encoding.

TEST(SevenPlusCrc, TableMatchesPolynomial) {
  const auto& table = quail7pl::CrcTable();
  EXPECT_EQ(table[0x00], 0x0000);
  EXPECT_EQ(table[0x80], 0x9188);
  EXPECT_EQ(table[0x01], 0x1021);
  EXPECT_EQ(table[0x81], 0x9188 ^ 0x1021);
  for (unsigned n = 0; n < 256; ++n) {
    EXPECT_EQ(table[n], BitCrc(static_cast<std::uint16_t>(n << 8), 0)) << "n=" << n;
  }
  std::mt19937 random(7);
  std::uint16_t table_crc = 0;
  std::uint16_t bit_crc = 0;
  for (int i = 0; i < 1000; ++i) {
    const auto b = static_cast<unsigned char>(random());
    table_crc = quail7pl::CrcAddByte(table_crc, b);
    bit_crc = BitCrc(bit_crc, b);
    ASSERT_EQ(table_crc, bit_crc) << "after byte " << i;
  }
}

TEST(SevenPlusCode, AlphabetRunsThroughTheRanges) {
  struct Case { unsigned digit; unsigned char code; };
  const Case cases[] = {{0, 0x21}, {8, 0x29}, {9, 0x2B}, {92, 0x7E}, {93, 0x80},
                        {109, 0x90}, {110, 0x92}, {111, 0x94}, {215, 0xFC}};
  for (const Case& c : cases) EXPECT_EQ(quail7pl::CodeChar(c.digit), c.code) << c.digit;
  for (unsigned d = 0; d < 216; ++d) {
    EXPECT_EQ(SevenPlusDigit(quail7pl::CodeChar(d)), static_cast<int>(d));
  }
}

TEST(SevenPlusCode, NamesFromFileName) {
  struct Case { const char* name; const char* dos83; const char* stem; const char* output; };
  const Case cases[] = {
      {"TEST.INF", "TEST.INF", "TEST", "TEST.7pl"},
      {"ilef.inf", "ILEF.INF", "ILEF", "ilef.7pl"},
      {"README", "README", "README", "README.7pl"},
      {"longfilename.text", "LONGFILE.TEX", "LONGFILE", "longfilename.7pl"},
      {"a.b.c", "A.B.C", "A", "a.7pl"},
      {"arc.tar.gz", "ARC.TAR.GZ", "ARC", "arc.7pl"},
      {"name.", "NAME", "NAME", "name.7pl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quail7pl::DosName83(c.name), c.dos83);
    EXPECT_EQ(quail7pl::StopLineStem(c.name), c.stem);
    EXPECT_EQ(quail7pl::EncodedFileName(c.name), c.output);
  }
}

TEST(SevenPlusCode, PackDosTime) {
  struct Case { int year, month, day, hour, minute, second; std::uint32_t packed; };
  const Case cases[] = {
      {1980, 1, 1, 0, 0, 0, 0x00210000},
      {2024, 3, 15, 13, 45, 58, 0x586F6DBD},
      {2024, 3, 15, 13, 45, 59, 0x586F6DBD},  // DOS keeps seconds in twos
      {2107, 6, 1, 12, 0, 0, 0xFEC16000},
      {1979, 12, 31, 23, 59, 59, 0x00210000},  // before DOS: its first moment
      {2200, 6, 1, 12, 0, 0, 0xFF9FBF7D},     // after DOS: its last moment
  };
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(quail7pl::PackDosTime(t), c.packed) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(SevenPlusCode, CheckVector) {
  const Bytes file = AsBytes(kTestInf);
  ASSERT_EQ(file.size(), 99u);
  const auto lines = quail7pl::EncodeSevenPlus(file, "TEST.INF", 0x12345678);
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(AsBytes(lines[i]), FromHex(kCheckLines[i])) << "line " << i;
  }
  const std::string stop_text = " stop_7+. (TEST.7PL) [12345678]";
  EXPECT_EQ(lines[4].substr(0, 62), stop_text + std::string(62 - stop_text.size(), ' '));
  const Decoded d = DecodeLines(lines);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(AsBytes(d.bytes), file);
  EXPECT_EQ(d.dos_time, 0x12345678u);
}

TEST(SevenPlusCode, StopLineCarriesTime) {
  struct Case { std::uint32_t time; const char* text; };
  const Case cases[] = {
      {0x586F6DBD, " stop_7+. (LONGFILE.7PL) [586F6DBD]"},
      {0x00210000, " stop_7+. (LONGFILE.7PL) [210000]"},
      {0xFF9FBF7D, " stop_7+. (LONGFILE.7PL) [FF9FBF7D]"},
  };
  for (const Case& c : cases) {
    const std::string line = quail7pl::StopLine("longfilename.text", c.time);
    ASSERT_EQ(line.size(), 69u);
    const std::string text = c.text;
    EXPECT_EQ(line.substr(0, 62), text + std::string(62 - text.size(), ' '));
    EXPECT_EQ(SevenPlusLineTailError(line, 0xDB), "") << c.text;
  }
}

TEST(SevenPlusCode, HeaderOfLargestFile) {
  const std::string line = quail7pl::HeaderLine("BIG.BIN", 31744, 512);
  EXPECT_EQ(line.substr(0, 62),
            " go_7+. 001 of 001 BIG.BIN      0031744 8000 200 (7PLUS v2.2) ");
  EXPECT_EQ(SevenPlusLineTailError(line, '*'), "");
}

TEST(SevenPlusCode, NameLineKeepsSixtyCharacters) {
  const std::string name = std::string(70, 'x') + ".dat";
  const std::string line = quail7pl::NameLine(name);
  ASSERT_EQ(line.size(), 69u);
  EXPECT_EQ(line.substr(0, 62), "/" + std::string(60, 'x') + "/");
  EXPECT_EQ(SevenPlusLineTailError(line, '*'), "");
}

TEST(SevenPlusCode, RefusesWhatDoesNotFitOnePart) {
  EXPECT_TRUE(quail7pl::EncodeSevenPlus(Bytes{}, "E.BIN", 0).empty());
  EXPECT_TRUE(quail7pl::EncodeSevenPlus(Bytes(31745), "E.BIN", 0).empty());
  EXPECT_EQ(quail7pl::EncodeSevenPlus(Bytes(31744), "E.BIN", 0).size(), 515u);
}

// ---------------------------------------------------------------------------
// Do7plus, called as the program calls it: a bare name in the current folder.

class Do7plusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = fs::current_path();
    std::random_device seed;
    do {
      scratch_ = fs::temp_directory_path() / ("quail7pl_test_" + std::to_string(seed()));
    } while (!fs::create_directory(scratch_));
    fs::current_path(scratch_);
  }
  void TearDown() override {
    fs::current_path(saved_cwd_);
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  static void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the scratch folder, sorted.
  static std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The file decoded; it must hold the code alone, lines ended by CR LF.
  static Decoded DecodeFile(const std::string& name) {
    Decoded d = DecodeSevenPlus(ReadFile(name));
    if (d.error.empty() && !d.code_alone) d.error = "not the code alone with CR LF line ends";
    return d;
  }

 private:
  fs::path saved_cwd_;
  fs::path scratch_;
};

TEST_F(Do7plusTest, WritesCheckVector) {
  WriteFile("TEST.INF", AsBytes(kTestInf));
  ASSERT_EQ(Do7plus("TEST.INF"), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"TEST.7pl", "TEST.INF"}));
  const std::string text = ReadFile("TEST.7pl");
  ASSERT_EQ(text.size(), 5u * 71);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(AsBytes(text.substr(i * 71, 69)), FromHex(kCheckLines[i])) << "line " << i;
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
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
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
    had_tz_ = tz != nullptr;
    if (tz) saved_ = tz;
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
  [[maybe_unused]] const ScopedTimeZone zone;
  WriteFile("TEST.INF", AsBytes(kTestInf));
  ASSERT_TRUE(SetLocalWriteTime("TEST.INF", 2024, 3, 15, 13, 45, 59));
  ASSERT_EQ(Do7plus("TEST.INF"), 0);
  const Decoded d = DecodeFile("TEST.7pl");
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.dos_time, 0x586F6DBDu);
}

TEST_F(Do7plusTest, RoundTripsThroughDecoder) {
  const std::size_t sizes[] = {1, 61, 62, 63, 31744};
  for (std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const Bytes original = TrickyBytes(size, static_cast<unsigned>(size));
    WriteFile("DATA.BIN", original);
    ASSERT_EQ(Do7plus("DATA.BIN"), 0);
    const std::string text = ReadFile("DATA.7pl");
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
    fs::remove(c.name);
    fs::remove(c.output);
  }
}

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
    fs::remove("FILE.INF");
  }
}

TEST_F(Do7plusTest, ReplacesEarlierOutput) {
  WriteFile("FILE.7pl", AsBytes("stale half file"));
  WriteFile("FILE.INF", AsBytes(kTestInf));
  ASSERT_EQ(Do7plus("FILE.INF"), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"FILE.7pl", "FILE.INF"}));
  const Decoded d = DecodeFile("FILE.7pl");
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(AsBytes(d.bytes), AsBytes(kTestInf));
}

TEST_F(Do7plusTest, LeavesNoTemporaryWhenOutputCannotBePlaced) {
  // A folder squatting on the output name makes the final rename fail.
  fs::create_directory("FILE.7pl");
  WriteFile("FILE.INF", AsBytes(kTestInf));
  EXPECT_EQ(Do7plus("FILE.INF"), -1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"FILE.7pl", "FILE.INF"}));
  EXPECT_TRUE(fs::is_directory("FILE.7pl"));
}

TEST_F(Do7plusTest, NullNameIsRefused) {
  EXPECT_EQ(Do7plus(nullptr), -1);
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
