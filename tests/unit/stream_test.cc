#include <gtest/gtest.h>

#include <ostream>

#include "platform/platform.h"
#include "platform/test_seams.h"
#include "platform/stream.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_station.h"

namespace vellumix {
namespace {

using platform::InputStream;
using platform::Mode;
using platform::OutputStream;
using testing::ScratchStation;

std::string ReadAll(const std::string& path, Mode mode) {
  InputStream in = InputStream::Open(path, mode);
  std::string text;
  for (int c = in.Get(); c != InputStream::kEnd; c = in.Get()) text.push_back(static_cast<char>(c));
  return text;
}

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

INSTANTIATE_TEST_SUITE_P(
    , TextModeRead,
    ::testing::Values(TextCase{"CR LF pairs", "a\r\nb\r\n", "a\nb\n"},
                      TextCase{"lone CR passes", "a\rb\n", "a\rb\n"},
                      TextCase{"CR at the very end", "a\r", "a\r"},
                      TextCase{"CR before a pair", "a\r\r\n", "a\r\n"},
                      TextCase{"Ctrl-Z ends the text", "ab\x1a" "cd", "ab"},
                      TextCase{"CR then Ctrl-Z", "a\r\x1a\n", "a\r"},
                      TextCase{"NUL is data", std::string("a\0b", 3), std::string("a\0b", 3)},
                      TextCase{"empty", "", ""}),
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

TEST(InputStream, ReadsAcrossBufferBoundaries) {
  ScratchStation st;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\n";
  st.WriteText("f", text);
  EXPECT_EQ(ReadAll(st.Path("f"), Mode::kText), text);
}

TEST(TextModeWrite, StoresLineFeedsAsPairs) {
  ScratchStation st;
  OutputStream out = OutputStream::Create(st.Path("f"));
  out.Write("a\nb\rc\n");
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(st.ReadBytes("f"), "a\r\nb\rc\r\n");
}

TEST(TextModeWrite, ReportsAFailedWriteAtClose) {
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
