// The tests' 7plus decoder against the format's own check vector, so that
// what the publishing tests decode is what a station's decoder would.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sevenplus_decoder.h"

namespace vellumix::testing {
namespace {

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

char CodeChar(unsigned digit) {
  const unsigned ranges[][2] = {{0x21, 0x29}, {0x2B, 0x7E}, {0x80, 0x90}, {0x92, 0x92}, {0x94, 0xFC}};
  for (const auto& r : ranges) {
    if (digit <= r[1] - r[0]) return static_cast<char>(r[0] + digit);
    digit -= r[1] - r[0] + 1;
  }
  return '?';
}

// Bytes 0-65 of a header, name or stop line with its mini-CRC and line CRC
// put after them, so that a changed byte is seen by the check made for it
// and not by a check sum.
std::string Sealed(std::string line) {
  line.resize(66);
  line.push_back(CodeChar(SevenPlusCrc(line) % 216));
  // The line CRC runs from byte 66 back to byte 0.
  const std::string reversed(line.rbegin(), line.rend());
  const unsigned crc = SevenPlusCrc(reversed) & 0x7FFFu;
  line.push_back(CodeChar(crc % 216));
  line.push_back(CodeChar(crc / 216));
  return line;
}

// The check vector leaves the stop line out: build one by the format's rules.
std::string StopLine(std::string_view stem, std::uint32_t dos_time) {
  char text[64];
  std::snprintf(text, sizeof text, " stop_7+. (%.8s.7PL) [%X]", std::string(stem).c_str(), dos_time);
  std::string line(62, ' ');
  line.replace(0, std::string_view(text).size(), text);
  return Sealed(line + "\xB0\xB1\xB2\xDB");
}

const char* const kCheckVector[] = {
    "20676f5f372b2e20303031206f662030303120544553542e494e46202020202030303030303939203030383020303032"
    "202837504c55532076322e322920b0b1b22abe3c27",
    "2f544553542e494e462f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f"
    "2f2f2f2f2f2f2f2f2f2f2f2f2f2fb0b1b22a7be342",
    "ef5b905cc92cdaa28841bf23c328c4ea65e5aa35374a9560af78d1cc4f993b33cb258f615eaed59263958fa13c9658ab"
    "34c9d424eee85287e7a98eab5d9787e8ed46219d73",
    "94b0f33c33a858c1fa88c5a682418d6355c5af4b9e3b5b46dda98eab21b15ec731f0a6758b4b7e262121212121212121"
    "21212121212121212121212121212121f8a9218678",
};

constexpr std::string_view kTestInf =
    "FILE.ZIP\r\nHoliday pictures\r\nHTMLIB\r\nCORVIN\r\nGO INFO\r\n"
    "The quick brown fox jumps over the lazy dog.\r\n";

constexpr std::uint32_t kStopTime = 0x5D906D7Au;

// The code alone, each line ended by CR LF, as the encoder writes its file.
std::string CheckVectorCode() {
  std::string text;
  for (const char* hex : kCheckVector) text += FromHex(hex) + "\r\n";
  return text + StopLine("TEST", kStopTime) + "\r\n";
}

// The code inside an information message.
std::string CheckVectorText() {
  return "P\r\nN0CALL\r\n\r\nsubject\r\nMID\r\n\r\n" + CheckVectorCode() + "\r\nauto\r\n";
}

TEST(SevenPlusDecoder, DecodesTheCheckVector) {
  const DecodedSevenPlus d = DecodeSevenPlus(CheckVectorText());
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.header_name, "TEST.INF");
  EXPECT_EQ(d.name, "TEST.INF");
  EXPECT_EQ(d.stop_stem, "TEST");
  EXPECT_EQ(d.dos_time, 0x5D906D7Au);
  EXPECT_EQ(d.bytes, kTestInf);
}

TEST(SevenPlusDecoder, RefusesDamagedCode) {
  const std::string good = CheckVectorText();
  const std::size_t code_start = good.find(FromHex(kCheckVector[2]));
  const std::size_t header_start = good.find(" go_7+");
  struct Case {
    std::size_t at;
    const char* what;
  };
  const Case cases[] = {
      {header_start + 20, "a header character"},
      {header_start + 66, "the header's mini-CRC"},
      {code_start + 5, "a code character"},
      {code_start + 65, "a code line's number"},
      {code_start + 68, "a code line's line CRC"},
  };
  for (const Case& c : cases) {
    std::string damaged = good;
    damaged[c.at] = damaged[c.at] == '#' ? '$' : '#';
    EXPECT_NE(DecodeSevenPlus(damaged).error, "") << c.what;
  }
  EXPECT_NE(DecodeSevenPlus(good.substr(0, good.find(" stop_7+"))).error, "") << "no stop line";
}

TEST(SevenPlusDecoder, RefusesWrongFixedBytesUnderGoodCheckSums) {
  struct Case {
    const char* what;
    std::size_t line;  // 0 header, 1 name line, 4 stop line
    std::size_t at;
    char byte;
  };
  const Case cases[] = {
      {"a header field blank", 0, 31, '0'},
      {"the name line's fill", 1, 40, 'x'},
      {"the name line's first slash", 1, 0, 'x'},
      {"lower-case hexadecimal in the stop line", 4, 23, 'd'},
      {"the stop line's blanks", 4, 50, 'x'},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (const char* hex : kCheckVector) lines.push_back(FromHex(hex));
    lines.push_back(StopLine("TEST", kStopTime));
    ASSERT_NE(lines[c.line][c.at], c.byte) << c.what;
    lines[c.line][c.at] = c.byte;
    lines[c.line] = Sealed(lines[c.line]);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    EXPECT_NE(DecodeSevenPlus(text).error, "") << c.what;
  }
}

TEST(SevenPlusDecoder, TellsWhetherTheTextIsTheCodeAlone) {
  const std::string code = CheckVectorCode();
  std::string line_feeds_only;
  for (char c : code)
    if (c != '\r') line_feeds_only.push_back(c);
  struct Case {
    const char* what;
    std::string text;
    bool code_alone;
  };
  const Case cases[] = {
      {"the code with CR LF", code, true},
      {"the code inside a message", CheckVectorText(), false},
      {"a line after the stop line", code + "auto\r\n", false},
      {"line feeds without CR", line_feeds_only, false},
  };
  for (const Case& c : cases) {
    const DecodedSevenPlus d = DecodeSevenPlus(c.text);
    ASSERT_EQ(d.error, "") << c.what;
    EXPECT_EQ(d.code_alone, c.code_alone) << c.what;
    EXPECT_EQ(d.bytes, kTestInf) << c.what;
  }
}

}  // namespace
}  // namespace vellumix::testing
