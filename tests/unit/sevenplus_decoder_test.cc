// The tests' 7plus decoder against the format's own check vector, so that
// what the publishing tests decode is what a station's decoder would.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sevenplus_check_vector.h"
#include "tests/support/sevenplus_decoder.h"

namespace vellumix::testing {
namespace {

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

constexpr std::uint32_t kStopTime = 0x5D906D7Au;

// The code alone, each line ended by CR LF, as the encoder writes its file.
std::string CheckVectorCode() {
  std::string text;
  for (std::string_view hex : kCheckVectorHex) text += FromHex(hex) + "\r\n";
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
  EXPECT_EQ(d.bytes, kCheckVectorFile);
}

TEST(SevenPlusDecoder, RefusesDamagedCode) {
  const std::string good = CheckVectorText();
  const std::size_t code_start = good.find(CheckVectorLine(2));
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
    for (std::string_view hex : kCheckVectorHex) lines.push_back(FromHex(hex));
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
    EXPECT_EQ(d.bytes, kCheckVectorFile) << c.what;
  }
}

}  // namespace
}  // namespace vellumix::testing
