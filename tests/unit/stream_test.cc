#include <gtest/gtest.h>

#include <ostream>

#include "platform/platform.h"
#include "platform/test_seams.h"
#include "platform/stream.h"
#include "tests/support/case_name.h"
#include "tests/support/host_line_ends.h"
#include "tests/support/scratch_station.h"

namespace vellumix {
namespace {

using platform::InputStream;
using platform::Mode;
using platform::OutputStream;
using testing::ScratchStation;

std::string ReadAll(InputStream in) {
  std::string text;
  for (int c = in.Get(); c != InputStream::kEnd; c = in.Get()) text.push_back(static_cast<char>(c));
  return text;
}

std::string ReadAll(const std::string& path, Mode mode) { return ReadAll(InputStream::Open(path, mode)); }

// What a stream writing in `mode` leaves, in a file and in a string: the two
// must agree.
struct Written {
  std::string file;
  std::string memory;
};

Written WriteBoth(std::string_view text, Mode mode) {
  ScratchStation st;
  OutputStream file = OutputStream::Create(st.Path("f"), mode);
  file.Write(text);
  EXPECT_TRUE(file.Close());
  Written w{st.ReadBytes("f"), ""};
  OutputStream memory = OutputStream::IntoText(w.memory, mode);
  memory.Write(text);
  EXPECT_TRUE(memory.Close());
  return w;
}

// One table of text rules for files and strings alike.
struct TextCase {
  const char* what;
  std::string on_disk;
  std::string read;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class TextModeRead : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextModeRead, TurnsHostLineEndsIntoLineFeeds) {
  ScratchStation st;
  st.WriteBytes("f", GetParam().on_disk);
  EXPECT_EQ(ReadAll(st.Path("f"), Mode::kText), GetParam().read);
  EXPECT_EQ(ReadAll(st.Path("f"), Mode::kBinary), GetParam().on_disk);
}

TEST_P(TextModeRead, ReadsStringsAsFiles) {
  EXPECT_EQ(ReadAll(InputStream::FromText(GetParam().on_disk)), GetParam().read);
  EXPECT_EQ(ReadAll(InputStream::FromText(GetParam().on_disk, Mode::kBinary)), GetParam().on_disk);
}

INSTANTIATE_TEST_SUITE_P(
    , TextModeRead,
    ::testing::Values(TextCase{"CR LF pairs", "a\r\nb\r\n", "a\nb\n"},
                      TextCase{"lone CR passes", "a\rb\n", "a\rb\n"},
                      TextCase{"CR at the very end", "a\r", "a\r"},
                      TextCase{"CR before a pair", "a\r\r\n", "a\r\n"},
                      TextCase{"Ctrl-Z ends the text", "ab\x1a" "cd", "ab"},
                      TextCase{"CR then Ctrl-Z", "a\r\x1a\n", "a\r"},
                      TextCase{"NUL is data", std::string("a\0b", 3), std::string("a\0b", 3)},
                      // In a file the CR is the last byte of one read and the
                      // LF the first of the next; a string has no such edge.
                      TextCase{"a pair across the read buffer's edge",
                               std::string(platform::kReadBufferSize - 1, 'x') + "\r\ny\r\n",
                               std::string(platform::kReadBufferSize - 1, 'x') + "\ny\n"},
                      TextCase{"empty", "", ""}),
    testing::NameFromWhat());

struct WriteCase {
  const char* what;
  std::string text;
  std::string stored;  // in text mode; binary mode stores the text as it is
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class TextModeWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TextModeWrite, StoresLineFeedsAsPairsInFilesAndStrings) {
  const Written text = WriteBoth(GetParam().text, Mode::kText);
  EXPECT_EQ(text.file, GetParam().stored);
  EXPECT_EQ(text.memory, GetParam().stored);
  const Written binary = WriteBoth(GetParam().text, Mode::kBinary);
  EXPECT_EQ(binary.file, GetParam().text);
  EXPECT_EQ(binary.memory, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    , TextModeWrite,
    ::testing::Values(WriteCase{"line feeds and a lone CR", "a\nb\rc\n", "a\r\nb\rc\r\n"},
                      WriteCase{"CR LF gains a CR", "a\r\n", "a\r\r\n"},
                      WriteCase{"Ctrl-Z and NUL are written", std::string("a\x1a\0b", 4), std::string("a\x1a\0b", 4)},
                      WriteCase{"a text longer than the buffer", std::string(70000, 'x') + "\n",
                                std::string(70000, 'x') + "\r\n"},
                      WriteCase{"empty", "", ""}),
    testing::NameFromWhat());

TEST(ReadPiece, StopsAfterLineFeedOrAtLimit) {
  ScratchStation st;
  st.WriteText("f", std::string(100, 'x') + "\nshort\nlast");
  InputStream in = InputStream::Open(st.Path("f"));
  std::string piece;
  std::vector<std::string> pieces;
  while (in.ReadPiece(piece, 80)) pieces.push_back(piece);
  EXPECT_EQ(pieces, (std::vector<std::string>{std::string(79, 'x'), std::string(21, 'x') + "\n", "short\n", "last"}));
}

TEST(ReadPiece, CutsAStringAsAFile) {
  InputStream in = InputStream::FromText(std::string(100, 'x') + "\r\nshort\nlast");
  std::string piece;
  std::vector<std::string> pieces;
  while (in.ReadPiece(piece, 80)) pieces.push_back(piece);
  EXPECT_EQ(pieces, (std::vector<std::string>{std::string(79, 'x'), std::string(21, 'x') + "\n", "short\n", "last"}));
}

TEST(InputStream, RewindReadsAStringAgain) {
  InputStream in = InputStream::FromText("ab\r\nc\x1a" "d");
  EXPECT_EQ(in.Get(), 'a');
  in.Rewind();
  std::string text;
  for (int c = in.Get(); c != InputStream::kEnd; c = in.Get()) text.push_back(static_cast<char>(c));
  EXPECT_EQ(text, "ab\nc");
  EXPECT_FALSE(in.Failed());
}

TEST(InputStream, ReadsAcrossBufferBoundaries) {
  ScratchStation st;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\n";
  st.WriteText("f", text);
  EXPECT_EQ(ReadAll(st.Path("f"), Mode::kText), text);
  EXPECT_EQ(ReadAll(InputStream::FromText(testing::StoredText(text))), text);
}

TEST(OutputStream, ReportsAFailedWriteAtClose) {
  ScratchStation st;
  platform::testing::SetFaultHook(
      [](platform::testing::Operation op, std::string_view) { return op == platform::testing::Operation::kWrite; });
  OutputStream out = OutputStream::Create(st.Path("f"));
  out.Write("text\n");
  bool closed = out.Close();
  platform::testing::SetFaultHook(nullptr);
  EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace vellumix
