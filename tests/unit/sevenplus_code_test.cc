// The 7plus code as pure functions: the CRC, the alphabet, the names and
// times, and the lines against the format's check vector, read back by the
// tests' own decoder (tests/support), which shares no code with the encoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "quail7pl.h"
#include "sevenplus_code.h"
#include "tests/support/sevenplus_check_vector.h"
#include "tests/support/sevenplus_decoder.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Decoded = vellumix::testing::DecodedSevenPlus;
using vellumix::testing::CheckVectorLine;
using vellumix::testing::DecodeSevenPlus;
using vellumix::testing::kCheckVectorFile;
using vellumix::testing::SevenPlusDigit;
using vellumix::testing::SevenPlusLineTailError;

// CRC with polynomial x^16 + x^12 + x^5 + 1, one bit at a time: the byte's
// bits shift in at the bottom, a bit leaving the top folds the polynomial in.
// A form unlike both the encoder's table and the decoder's.
std::uint16_t BitCrc(std::uint16_t crc, unsigned char byte) {
  for (int bit = 7; bit >= 0; --bit) {
    // The top bit is read before the shift, since the cast back to 16 bits drops it.
    const bool out = crc & 0x8000;
    crc = static_cast<std::uint16_t>((crc << 1) | ((byte >> bit) & 1));
    if (out) crc ^= 0x1021;
  }
  return crc;
}
// The encoder's lines carry no line ends, so CR LF is added here before decoding.
Decoded DecodeLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return DecodeSevenPlus(text);
}
Bytes AsBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(SevenPlusCrc, TableMatchesPolynomial) {
  const auto& table = quail7pl::CrcTable();
  EXPECT_EQ(table[0x00], 0x0000);
  // Entry n is what n in the top byte leaves after eight zero bits. For 0x80 the register goes
  // 0x8000, 0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4, 0x9188, folding at the first
  // and fifth shifts.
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
    // Stops at the first byte that differs, as the difference would carry into later sums.
    ASSERT_EQ(table_crc, bit_crc) << "after byte " << i;
  }
}

// The digits fill five byte ranges of 9, 84, 17, 1 and 105 codes, 216 in all. The cases sit on
// both sides of the gaps: digit 92 is 0x7E, and 93 skips 0x7F to 0x80.
TEST(SevenPlusCode, AlphabetRunsThroughTheRanges) {
  struct Case { unsigned digit; unsigned char code; };
  const Case cases[] = {{0, 0x21}, {8, 0x29}, {9, 0x2B}, {92, 0x7E}, {93, 0x80},
                        {109, 0x90}, {110, 0x92}, {111, 0x94}, {215, 0xFC}};
  for (const Case& c : cases) EXPECT_EQ(quail7pl::CodeChar(c.digit), c.code) << c.digit;
  for (unsigned d = 0; d < 216; ++d) {
    EXPECT_EQ(SevenPlusDigit(quail7pl::CodeChar(d)), static_cast<int>(d));
  }
}

// The stop line's stem and the output name end at the first dot, so arc.tar.gz gives ARC and
// arc.7pl, while DosName83 keeps both dots. Only the output name keeps the given case and a stem
// longer than eight characters.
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

// The date takes the upper 16 bits, the time the lower, with seconds halved. For 2024-03-15
// 13:45:58, 44<<9 | 3<<5 | 15 is 0x586F and 13<<11 | 45<<5 | 29 is 0x6DBD. The year's offset from
// 1980 has seven bits, so 2107 is the last year that fits.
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
  const Bytes file = AsBytes(kCheckVectorFile);
  ASSERT_EQ(file.size(), 99u);
  const auto lines = quail7pl::EncodeSevenPlus(file, "TEST.INF", 0x12345678);
  ASSERT_EQ(lines.size(), 5u);
  // The vector holds the header, the name line and two code lines (62 and 37 of the 99 bytes) but
  // no stop line, so the fifth line is checked by its text and then by decoding.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(AsBytes(lines[i]), AsBytes(CheckVectorLine(i))) << "line " << i;
  }
  const std::string stop_text = " stop_7+. (TEST.7PL) [12345678]";
  EXPECT_EQ(lines[4].substr(0, 62), stop_text + std::string(62 - stop_text.size(), ' '));
  const Decoded d = DecodeLines(lines);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(AsBytes(d.bytes), file);
  EXPECT_EQ(d.dos_time, 0x12345678u);
}

TEST(SevenPlusCode, StopLineCarriesTime) {
  // The time is written in hexadecimal without leading zeros, so 0x00210000 shows as 210000 and
  // more blanks fill the 62 characters.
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

// 512 code lines of 62 bytes make 31744; the header gives the line count in hexadecimal, as 200.
TEST(SevenPlusCode, HeaderOfLargestFile) {
  const std::string line = quail7pl::HeaderLine("BIG.BIN", 31744, 512);
  EXPECT_EQ(line.substr(0, 62),
            " go_7+. 001 of 001 BIG.BIN      0031744 8000 200 (7PLUS v2.2) ");
  EXPECT_EQ(SevenPlusLineTailError(line, '*'), "");
}

// The cut takes the extension too; 60 characters and two slashes fill the 62 before the tail.
TEST(SevenPlusCode, NameLineKeepsSixtyCharacters) {
  const std::string name = std::string(70, 'x') + ".dat";
  const std::string line = quail7pl::NameLine(name);
  ASSERT_EQ(line.size(), 69u);
  EXPECT_EQ(line.substr(0, 62), "/" + std::string(60, 'x') + "/");
  EXPECT_EQ(SevenPlusLineTailError(line, '*'), "");
}

// A refusal is an empty list. 31745 bytes would need a 513th code line; 31744 give 512, and the
// header, name and stop lines make 515.
TEST(SevenPlusCode, RefusesWhatDoesNotFitOnePart) {
  EXPECT_TRUE(quail7pl::EncodeSevenPlus(Bytes{}, "E.BIN", 0).empty());
  EXPECT_TRUE(quail7pl::EncodeSevenPlus(Bytes(31745), "E.BIN", 0).empty());
  EXPECT_EQ(quail7pl::EncodeSevenPlus(Bytes(31744), "E.BIN", 0).size(), 515u);
}
}  // namespace
