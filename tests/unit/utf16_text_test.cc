// Files saved as "Unicode" in Notepad: each character read as the
// Windows-1252 byte it has; the first one it lacks is named with its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "station/host_text.h"
#include "station/utf16_text.h"

namespace vellumix {
namespace {

// The text as Notepad writes it: the mark, then each UTF-16 unit.
std::string Utf16(std::u16string_view text, bool big_endian = false) {
  // The mark is written in the same byte order as the units after it, since it is all the decoder
  // has to tell the order by.
  std::string bytes(big_endian ? kUtf16BigEndianMark : kUtf16LittleEndianMark);
  for (char16_t unit : text) {
    // U+20AC splits into high 0x20 and low 0xAC, so it is stored as AC 20 in little endian and 20
    // AC in big endian.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  }
  return bytes;
}

TEST(Utf16Text, EachCharacterBecomesItsWindows1252Byte) {
  struct Case {
    const char* what;
    std::u16string text;
    std::string ansi;
  };
  // Literals such as "\xDF" "e" are split because a hex escape takes in every hex digit after it;
  // joined, the e would become part of the escape.
  const Case cases[] = {
      {"ASCII and line ends", u"[SETUP]\r\nSYSTEM=YES\r\n", "[SETUP]\r\nSYSTEM=YES\r\n"},
      {"Latin-1 letters", u"Gr\u00FC\u00DFe aus M\u00FCnchen \u00A0\u00FF", "Gr\xFC\xDF" "e aus M\xFCnchen \xA0\xFF"},
      {"the 27 letters above 0x7F that Latin-1 lacks",
       u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D\u2018\u2019\u201C\u201D"
       u"\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178",
       "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
      {"the five bytes Windows-1252 leaves open", u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
      {"Ctrl-Z is kept for text mode to end at", u"a\u001Ab", "a\x1A" "b"},
      {"nothing after the mark", u"", ""},
  };
  for (const Case& c : cases) {
    // Both byte orders must give the same bytes, and no misfit even for the five codes that
    // Windows-1252 leaves open.
    for (bool big_endian : {false, true}) {
      Utf16Decoding decoded = DecodeUtf16(Utf16(c.text, big_endian));
      EXPECT_EQ(decoded.text, c.ansi) << c.what << (big_endian ? " (big endian)" : "");
      EXPECT_FALSE(decoded.misfit) << c.what;
    }
  }
}

TEST(Utf16Text, FirstCharacterWithoutAByteIsNamedWithItsLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
    int line;
    std::string character;
  };
  const Case cases[] = {
      {"a Polish letter on line 2", Utf16(u"Hi\r\n\u0141\u00F3d\u017A \u0142"), "Hi\r\n?\xF3" "d? ?", 2, "U+0141"},
      {"a C1 control Windows-1252 puts a letter on", Utf16(u"\u0080"), "?", 1, "U+0080"},
      {"a character outside the first plane", Utf16(u"73 \U0001F4FB"), "73 ?", 1, "U+1F4FB"},
      {"a surrogate alone", Utf16(u"a\xD800" u"b"), "a?b", 1, "half a character"},
      {"a low surrogate first", Utf16(u"\xDC00"), "?", 1, "half a character"},
      {"a NUL, which would end a C string", Utf16(std::u16string_view(u"a\n\n\0b", 5)), "a\n\n?b", 3, "a NUL character"},
      {"a last byte alone", Utf16(u"ab") + "c", "ab?", 1, "half a character"},
      {"big endian too", Utf16(u"\u4E2D", true), "?", 1, "U+4E2D"},
  };
  for (const Case& c : cases) {
    Utf16Decoding decoded = DecodeUtf16(c.bytes);
    EXPECT_EQ(decoded.text, c.text) << c.what;
    // Fatal, because the checks below dereference the misfit.
    ASSERT_TRUE(decoded.misfit) << c.what;
    EXPECT_EQ(decoded.misfit->line, c.line) << c.what;
    EXPECT_EQ(decoded.misfit->character, c.character) << c.what;
    EXPECT_NE(decoded.misfit->Why().find(c.character), std::string::npos) << c.what;
  }
}

// Both bytes are needed, and only at the very start; the three-byte UTF-8 mark must not pass for
// either order.
TEST(Utf16Text, MarksAreTheFirstTwoBytesInEitherOrder) {
  EXPECT_TRUE(StartsWithUtf16Mark("\xFF\xFE"));
  EXPECT_TRUE(StartsWithUtf16Mark("\xFE\xFFx"));
  EXPECT_FALSE(StartsWithUtf16Mark("\xFF"));
  EXPECT_FALSE(StartsWithUtf16Mark("\xEF\xBB\xBF"));
  EXPECT_FALSE(StartsWithUtf16Mark("x\xFF\xFE"));
}

// OpenHostText on files on the disk, as every reader of the station's text
// files opens them.
class HostTextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = platform::MakeScratchFolder().value_or("");
    // A fatal failure here skips the test body, so no test writes under an empty folder name;
    // TearDown still runs.
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Every call replaces the same file. Binary mode keeps CR LF and 0x1A as given on Windows, and
  // the temporary stream is closed at the end of its statement, so the bytes are on disk before
  // the path is returned.
  std::string Write(const std::string& bytes) {
    const std::string path = folder_ + "/file.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string ReadAll(platform::InputStream& in) {
    std::string text;
    // The value stays an int until it has been compared with the end, so that a 0xFF byte, which
    // one case reads, is not mistaken for it.
    for (int c = in.Get(); c != platform::InputStream::kEnd; c = in.Get()) text.push_back(static_cast<char>(c));
    return text;
  }

  std::string folder_;
};

TEST_F(HostTextFileTest, ReadsEachEncodingAsTheAnsiTextItHolds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
    bool utf16;
  };
  // Text mode applies to the decoded characters: CR LF reads as one line feed and Ctrl-Z ends the
  // text, so "rest" never appears in either encoding.
  const Case cases[] = {
      {"ANSI as it stands", "a\r\nM\xFCll\x1Arest", "a\nM\xFCll", false},
      {"a UTF-8 mark passed over", "\xEF\xBB\xBFx\r\n", "x\n", false},
      {"UTF-16, its line ends in text mode", Utf16(u"a\r\nM\u00FCll\u001Arest"), "a\nM\xFCll", true},
      {"UTF-16 big endian", Utf16(u"\u20AC 5\r\n", true), "\x80 5\n", true},
      // U+201A is 1A 20 in the file: a text-mode read of the bytes would end at it.
      {"a character whose byte is Ctrl-Z", Utf16(u"\u201Aok\u201A"), "\x82ok\x82", true},
      {"one byte of a mark", "\xFF", "\xFF", false},
      {"an empty file", "", "", false},
  };
  for (const Case& c : cases) {
    HostTextFile file = OpenHostText(Write(c.bytes));
    ASSERT_TRUE(file.stream.is_open()) << c.what;
    EXPECT_EQ(file.utf16, c.utf16) << c.what;
    EXPECT_FALSE(file.misfit) << c.what;
    EXPECT_EQ(ReadAll(file.stream), c.text) << c.what;
    // Asked after the whole text is read, so an error on the way would show here too.
    EXPECT_FALSE(file.stream.Failed()) << c.what;
  }
}

// A misfit does not close the stream: the rest of the line can still be read, with "?" in place of
// U+0141.
TEST_F(HostTextFileTest, UnfitCharacterIsReportedAndReadAsAQuestionMark) {
  HostTextFile file = OpenHostText(Write(Utf16(u"$MYCALL=SP5\u0141\r\n")));
  ASSERT_TRUE(file.misfit);
  EXPECT_EQ(file.misfit->character, "U+0141");
  EXPECT_EQ(ReadAll(file.stream), "$MYCALL=SP5?\n");
}

// A file that cannot be opened is told by the stream's state, not by an exception.
TEST_F(HostTextFileTest, MissingFileIsUnopened) {
  HostTextFile file = OpenHostText(folder_ + "/none.txt");
  EXPECT_FALSE(file.stream.is_open());
  EXPECT_FALSE(file.utf16);
}

}  // namespace
}  // namespace vellumix
