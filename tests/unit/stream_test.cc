#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/test_seams.h"
#include "platform/stream.h"
#include "tests/support/case_name.h"
#include "tests/support/host_line_ends.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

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

// A file that one read brings whole is read from the disk once, however
// often it is rewound (a refused read or seek would show); a longer one is
// read again from its start.
TEST(InputStream, RewindReadsAShortFileOnceAndALongOneAgain) {
#ifdef _WIN32
  const char* const kRead = "ReadFile";
  const char* const kSeek = "SetFilePointerEx";
#else
  const char* const kRead = "read";
  const char* const kSeek = "lseek";
#endif
  ScratchStation st;
  st.WriteBytes("short", "one\r\ntwo\x1Agone");
  st.WriteBytes("long", std::string(platform::kReadBufferSize, 'x') + "\r\nend");
  struct Case {
    const char* file;
    std::string text;
    bool read_again;
  };
  const Case cases[] = {
      {"short", "one\ntwo", false},
      {"long", std::string(platform::kReadBufferSize, 'x') + "\nend", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    InputStream in = InputStream::Open(st.Path(c.file));
    auto read_all = [&in] {
      std::string text;
      for (int ch = in.Get(); ch != InputStream::kEnd; ch = in.Get()) text.push_back(static_cast<char>(ch));
      return text;
    };
    EXPECT_EQ(read_all(), c.text);
    testing::SystemCallFaults faults;
    ASSERT_TRUE(faults.Fail(kRead, 1, EIO, 10));
    ASSERT_TRUE(faults.Fail(kSeek, 1, EIO, 10));
    in.Rewind();
    if (c.read_again) {
      EXPECT_TRUE(in.Failed());
    } else {
      EXPECT_EQ(read_all(), c.text);
      EXPECT_FALSE(in.Failed());
    }
  }
}

TEST(InputStream, ReadsAcrossBufferBoundaries) {
  ScratchStation st;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\n";
  st.WriteText("f", text);
  EXPECT_EQ(ReadAll(st.Path("f"), Mode::kText), text);
  EXPECT_EQ(ReadAll(InputStream::FromText(testing::StoredText(text))), text);
}

// Pieces as the C line reader cuts a text: through each line feed, or
// limit-1 characters.
std::vector<std::string> PiecesOf(std::string_view text, std::size_t limit) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    pieces.back().push_back(c);
    if (c == '\n' || pieces.back().size() == limit - 1) pieces.emplace_back();
  }
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

std::vector<std::string> ReadPieces(InputStream in, std::size_t limit) {
  std::vector<std::string> pieces;
  std::string piece;
  while (in.ReadPiece(piece, limit)) pieces.push_back(piece);
  return pieces;
}

// A bulk reader: the buffered bytes as they lie, CR and Ctrl-Z through Get.
std::string ReadInBulk(InputStream in) {
  std::string text;
  for (;;) {
    std::string_view bytes = in.Buffered();
    std::size_t plain = std::min(bytes.find_first_of("\r\x1a"), bytes.size());
    text.append(bytes.substr(0, plain));
    in.Skip(plain);
    if (plain == bytes.size() && !bytes.empty()) continue;
    int c = in.Get();
    if (c == InputStream::kEnd) return text;
    text.push_back(static_cast<char>(c));
  }
}

// Texts whose line ends, lone CRs and Ctrl-Z stand on and around the end of
// the 64 KiB read buffer, after lines cut into pieces at every length that
// hold the other control bytes (which a search for line ends passes over),
// with `end` at each place around the end of the buffer.
std::vector<std::string> TextsAcrossTheBufferEnd(const std::string& end) {
  std::string lines;
  for (std::size_t n = 0; lines.size() < 65000; n = (n + 7) % 200)
    lines += std::string(n, 'x') + "\t\x01\x0b\x1b\x1f" + std::string(n % 11, 'z') + "\r\n";
  std::vector<std::string> texts;
  for (std::size_t at = 65530; at <= 65540; ++at)
    texts.push_back(lines + std::string(at - lines.size(), 'y') + end + "tail\r\n" + lines);
  return texts;
}

// ReadPiece and bulk reading take what Get() takes, one character at a
// time, wherever the buffer ends; strings read the same. A case for each
// line end keeps each one short under the sanitizers.
class BulkReaders : public ::testing::TestWithParam<std::string> {};

TEST_P(BulkReaders, AgreeWithGetAcrossTheBufferEnd) {
  ScratchStation st;
  for (const std::string& stored : TextsAcrossTheBufferEnd(GetParam())) {
    st.WriteBytes("f", stored);
    const std::string text = ReadAll(st.Path("f"), Mode::kText);
    ASSERT_EQ(text, ReadAll(InputStream::FromText(stored)));
    EXPECT_EQ(ReadInBulk(InputStream::Open(st.Path("f"))), text);
    EXPECT_EQ(ReadInBulk(InputStream::FromText(stored)), text);
    for (std::size_t limit : {80, 250}) {
      EXPECT_EQ(ReadPieces(InputStream::Open(st.Path("f")), limit), PiecesOf(text, limit));
      EXPECT_EQ(ReadPieces(InputStream::FromText(stored), limit), PiecesOf(text, limit));
    }
    EXPECT_EQ(ReadInBulk(InputStream::Open(st.Path("f"), Mode::kBinary)), stored);
  }
}

const char* const kLineEndNames[] = {"CRLF", "CR", "LF", "CRCRLF", "CRCtrlZ", "CtrlZ"};
INSTANTIATE_TEST_SUITE_P(InputStream, BulkReaders,
                         ::testing::Values("\r\n", "\r", "\n", "\r\r\n", "\r\x1a", "\x1a"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::string(kLineEndNames[info.index]);
                         });

// Writes rounds of Write, Put and bytes put in the room of the buffer, more
// than the buffer holds; returns what the stream must store.
std::string WriteThroughRoom(OutputStream& out, Mode mode) {
  const std::string line_end = mode == Mode::kText ? "\r\n" : "\n";
  std::string stored;
  for (char fill = 'a'; fill < 'k'; ++fill) {
    out.Write("w\n");
    char* room = out.Room(OutputStream::kMostRoom);
    std::fill_n(room, OutputStream::kMostRoom, fill);
    out.Commit(OutputStream::kMostRoom - 1);
    out.Put('\n');
    std::memcpy(out.Room(2), "\r<", 2);
    out.Commit(2);
    stored += "w" + line_end + std::string(OutputStream::kMostRoom - 1, fill) + line_end + "\r<";
  }
  return stored;
}

// Bytes put in the room of the buffer go out in turn with Put and Write,
// as they stand, in a file or a string; what the buffer cannot hold is
// written out on the way. An unopened stream gives scratch room.
TEST(OutputStream, RoomTakesBytesInTurnWithPutAndWrite) {
  for (Mode mode : {Mode::kText, Mode::kBinary}) {
    ScratchStation st;
    OutputStream file = OutputStream::Create(st.Path("f"), mode);
    const std::string stored = WriteThroughRoom(file, mode);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(st.ReadBytes("f"), stored);
    std::string memory;
    OutputStream string = OutputStream::IntoText(memory, mode);
    WriteThroughRoom(string, mode);
    EXPECT_TRUE(string.Close());
    EXPECT_EQ(memory, stored);
  }
  OutputStream unopened;
  std::fill_n(unopened.Room(OutputStream::kMostRoom), OutputStream::kMostRoom, 'x');
  unopened.Commit(OutputStream::kMostRoom);
  EXPECT_FALSE(unopened.is_open());
}

TEST(OutputStream, ReportsAFailedWriteAtClose) {
  ScratchStation st;
  bool closed = true;
  {
    testing::SystemCallFaults writes_fail(
        [](std::string_view call, std::string_view) { return call == testing::kWriteCall; });
    OutputStream out = OutputStream::Create(st.Path("f"));
    out.Write("text\n");
    closed = out.Close();
  }
  EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace vellumix
