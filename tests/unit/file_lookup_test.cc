// The pieces of the 7plus file lookup that are pure rules: the time value,
// the PUB_DIR line, the FILENAME.LST line and the names that are looked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "station/packet_ini.h"
#include "sevenplus/file_lookup.h"
#include "tests/support/sevenplus_file_time.h"

namespace vellumix {
namespace {

template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::uint32_t Packed(int year, int month, int day, int hour, int minute, int second) {
  std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day);
  std::uint32_t time = static_cast<std::uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

// Each value worked out by hand as kAnchorFileTime is (its sum beside it),
// none taken from the code's constants.
TEST(SevenPlusFileTime, Formula) {
  struct Case {
    std::uint32_t packed;
    std::int32_t value;
  };
  const Case cases[] = {
      {Packed(1998, 2, 3, 23, 5, 9), testing::kAnchorFileTime},
      // January adds a whole month's worth, the day adds nothing:
      // 315532800 + 2629440.
      {Packed(1980, 1, 1, 0, 0, 0), 318162240},
      {Packed(1980, 1, 31, 0, 0, 0), 318162240},
      // 315532800 + 46 x 31553280 + 3 x 2629440 + 20 x 3600.
      {Packed(2026, 3, 5, 20, 0, 0), 1774944000},
      // The same day, 3 h 59 min 58 s later: + 14398.
      {Packed(2026, 3, 5, 23, 59, 58), 1774958398},
      // Past 2^31 the sum wraps to a negative value, as the host's 32-bit sum:
      // 315532800 + 60 x 31553280 + 6 x 2629440 + 12 x 3600 = 2224549440,
      // less 2^32.
      {Packed(2040, 6, 1, 12, 0, 0), -2070417856},
      // Past 2^32 it wraps round to a positive value again:
      // 315532800 + 127 x 31553280 + 12 x 2629440 + 86398 = 4354439038,
      // less 2^32.
      {Packed(2107, 12, 31, 23, 59, 58), 59471742},
  };
  for (const Case& c : cases) EXPECT_EQ(FileTimeValue(c.packed), c.value) << std::hex << c.packed;
}

// December counts twelve months, a whole year's worth, so January of the
// next year is one month on: 315532800 + 20 x 31553280 + 12 x 2629440 +
// 7 x 3600 + 30 x 60 for December 2000, and 2629440 more for January 2001.
TEST(SevenPlusFileTime, JanuaryFollowsDecember) {
  EXPECT_EQ(FileTimeValue(Packed(2000, 12, 20, 7, 30, 0)), 978178680);
  EXPECT_EQ(FileTimeValue(Packed(2001, 1, 9, 7, 30, 0)), 980808120);
}

TEST(SevenPlusPublicDir, Lines) {
  struct Case {
    std::string piece;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"PUB_DIR=D:\\PUB\n", "D:\\PUB"},
      {"PUB_DIR = D:\\PUB\n", "D:\\PUB"},
      {"PUB_DIR==  D:\\MY PUB  \n", "D:\\MY PUB  "},
      {"PUB_DIR D:\\PUB\n", "D:\\PUB"},
      {"PUB_DIR=\n", ""},
      {"PUB_DIR", ""},  // the key ends the file
      {"PUB_DIR\n", std::nullopt},
      {"pub_dir=D:\\PUB\n", std::nullopt},
      {" PUB_DIR=D:\\PUB\n", std::nullopt},
      {"=PUB_DIR\n", std::nullopt},
      {"PUB_DIRS=D:\\PUB\n", std::nullopt},
      {"\tPUB_DIR=D:\\PUB\n", std::nullopt},
      {Bytes("PUB_DIR=D:\\P\0UB\n"), "D:\\P"},
      {Bytes("\0PUB_DIR=X\n"), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PublicDirLine(c.piece), c.value) << c.piece;
}

TEST(SevenPlusFileList, Lines) {
  struct Case {
    std::string piece;
    std::optional<std::string> description;
  };
  const Case cases[] = {
      {"  file.zip   Holiday pictures\n", "Holiday pictures"},
      {"FILE.ZIP Holiday  pictures  \n", "Holiday  pictures  "},
      {"FILE.ZIP\n", ""},
      {"FILE.ZIP", ""},
      {"FILE.ZIPX Holiday\n", std::nullopt},
      {"FILE.ZI Holiday\n", std::nullopt},
      {"OTHER.ZIP FILE.ZIP\n", std::nullopt},
      // Only spaces are taken off the description; a tab stays.
      {"\tfile.zip\tHoliday\n", "\tHoliday"},
      {"file.zip \t Holiday\n", "\t Holiday"},
      {"\n", std::nullopt},
      {"   \n", std::nullopt},
      {"", std::nullopt},
      {Bytes("FILE.ZIP a\0b\n"), "a"},
      {Bytes("\0FILE.ZIP a\n"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ListedDescription(c.piece, "FILE.ZIP"), c.description) << c.piece;
}

TEST(SevenPlusFileName, OnlyPlainNamesAreLookedFor) {
  for (const char* name : {"FILE.ZIP", "A", "..X", "X..", "A.B.C", "~$*?"}) EXPECT_TRUE(IsPlainFileName(name)) << name;
  for (const char* name : {"", ".", "..", "../X", "..\\X", "A/B", "A\\B", "C:X", "\\X", "/ETC"})
    EXPECT_FALSE(IsPlainFileName(name)) << name;
}

}  // namespace
}  // namespace vellumix
