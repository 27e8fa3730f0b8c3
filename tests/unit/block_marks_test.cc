// The screening's search for blocks: lines without a mark are passed over in
// bulk, and must never hide a mark that reading piece by piece would find,
// nor find one that it would not (a mark cut between two pieces of a long
// line, a mark after a Ctrl-Z), wherever the read buffer ends.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "driver/block_marks.h"
#include "platform/host_names.h"
#include "driver/run_message.h"
#include "station/host_text.h"
#include "tests/support/case_name.h"
#include "tests/support/host_line_ends.h"
#include "tests/support/scratch_station.h"

namespace vellumix {
namespace {

using testing::ScratchStation;

// The screening as the host does it: every piece read, and searched in a
// lower-cased copy.
Block ScreenPieceByPiece(platform::InputStream in) {
  struct Marks {
    Block block;
    std::string_view start, end;
  };
  static constexpr Marks kMarks[] = {
      {Block::kSevenPlus, "go_7+", "stop_7+"}, {Block::kText, "go_text", "stop_text"}, {Block::kHtml, "<html>", "</html>"}};
  const Marks* open = nullptr;
  std::string piece;
  while (in.ReadPiece(piece, kPieceLimit)) {
    if (open == nullptr) {
      for (const Marks& marks : kMarks) {
        if (Contains(platform::LowerAscii(piece), marks.start)) {
          open = &marks;
          break;
        }
      }
      continue;
    }
    const std::string searched = open->block == Block::kHtml ? platform::LowerAscii(piece) : piece;
    if (Contains(searched, open->end)) return open->block;
  }
  return Block::kNone;
}

// What a run's screening finds in mail/x.msg, and the 7plus part it notes.
struct Screened {
  Message message;
  SevenPlusPart part;
};
Block Screen(const ScratchStation& st, Screened& screened) {
  screened.message.path = st.Path("mail/x.msg");
  return FindClosedBlock(Station{st.home()}, screened.message, screened.part);
}

struct BlockCase {
  std::string what;
  std::string stored;  // the message as it lies on the disk
  Block block;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.what; }

// Lines of every length up to 199 characters, to about `size` bytes: the
// long ones come in several pieces.
std::string Filler(std::size_t size) {
  std::string lines;
  for (std::size_t n = 0; lines.size() < size; n = (n + 13) % 200) lines += std::string(n, 'f') + "\r\n";
  return lines;
}

// `line` placed so that its first byte lies at `at`, the lines before it
// filling the space.
std::string LineAt(std::size_t at, std::string_view line) {
  std::string text = Filler(at - 300);
  text += std::string(at - text.size() - 2, 'g') + "\r\n";
  return text + std::string(line);
}

std::vector<BlockCase> BlockCases() {
  std::vector<BlockCase> cases = {
      {"no mark", testing::StoredText("plain\n<b>text</b> &amp; a>b\n_\n"), Block::kNone},
      {"text block", testing::StoredText("a\ngo_text\nbody\nstop_text\n"), Block::kText},
      {"start mark in capitals", testing::StoredText("GO_TEXT\nstop_text\n"), Block::kText},
      {"text end in capitals is no end", testing::StoredText("go_text\nSTOP_TEXT\n"), Block::kNone},
      {"HTML marks in any case", testing::StoredText("x <HtMl>\n</HTML> y\n"), Block::kHtml},
      {"start and end on one line", testing::StoredText("<html></html>\n"), Block::kNone},
      {"the first in order decides a piece", testing::StoredText("<html> go_7+ 001\nx </html>\nstop_7+\n"),
       Block::kSevenPlus},
      {"a mark cut between two pieces", testing::StoredText(std::string(77, 'x') + "go_text\nstop_text\n"),
       Block::kNone},
      {"a mark whole in a line's second piece", testing::StoredText(std::string(79, 'x') + "go_text\nstop_text\n"),
       Block::kText},
      {"an end mark cut between two pieces",
       testing::StoredText("go_text\n" + std::string(75, 'x') + "stop_text\n"), Block::kNone},
      {"a mark after a Ctrl-Z", "a\x1a go_text\r\nstop_text\r\n", Block::kNone},
      {"an end after a Ctrl-Z", "go_text\r\nx\x1astop_text\r\n", Block::kNone},
      {"a block on the lines after a Ctrl-Z", "a\x1a\r\ngo_text\r\nstop_text\r\n", Block::kNone},
      {"a Ctrl-Z after the block", "go_text\r\nstop_text\r\n\x1a", Block::kText},
      {"lone CRs inside lines", "a\rgo_text\rb\r\nc\rstop_text\r\n", Block::kText},
      {"a line longer than the read buffer",
       testing::StoredText(std::string(70000, 'x') + "<html>\n" + std::string(70000, 'y') + "</html>\n"),
       Block::kHtml},
  };
  // Marks and line ends at and around the end of the 64 KiB read buffer.
  for (std::size_t at = 65525; at <= 65540; ++at) {
    const std::string where = " at " + std::to_string(at);
    cases.push_back({"start mark" + where, LineAt(at, "x go_text y\r\nstop_text\r\n"), Block::kText});
    cases.push_back({"end mark" + where, "go_text\r\n" + LineAt(at, "x stop_text y\r\n"), Block::kText});
    cases.push_back({"Ctrl-Z" + where, LineAt(at, "x\x1ago_text\r\nstop_text\r\n"), Block::kNone});
  }
  return cases;
}

class BlockSearch : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockSearch, FindsWhatReadingPieceByPieceFinds) {
  ScratchStation st;
  st.WriteBytes("mail/x.msg", GetParam().stored);
  Screened state;
  EXPECT_EQ(Screen(st, state), GetParam().block);
  EXPECT_EQ(ScreenPieceByPiece(platform::InputStream::FromText(GetParam().stored)), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(, BlockSearch, ::testing::ValuesIn(BlockCases()), testing::NameFromWhat());

// The go_7+ piece itself is read and its words taken, though the lines
// before it were passed over unread.
TEST(BlockSearchGo7Plus, TakesTheWordsOfItsPiece) {
  ScratchStation st;
  st.WriteBytes("mail/x.msg", LineAt(65530, " GO_7+. 002 of 003 PICTURE.JPG 0000 1\r\nline\r\n stop_7+.\r\n"));
  Screened state;
  EXPECT_EQ(Screen(st, state), Block::kSevenPlus);
  EXPECT_EQ(state.part.number, "002");
  EXPECT_EQ(state.part.file_name, "picture.jpg");
}

// Messages made at random of marks, their parts, long lines and the bytes
// text mode changes: the two ways of screening must always agree.
TEST(BlockSearchAtRandom, AgreesWithReadingPieceByPiece) {
  const std::string_view parts[] = {"go_7+", "GO_TEXT", "go_text", "stop_text", "STOP_7+", "stop_7+", "<html>",
                                    "</HTML>", "</html>", "go_", "<ht", "_", "<", "\r", "\x1a", " ", "\r\n",
                                    "\n", "word", "<b>"};
  ScratchStation st;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::string stored;
    while (stored.size() < 140000) {
      int what = std::uniform_int_distribution<int>(0, 999)(random);
      if (what < 6) {
        stored += parts[static_cast<std::size_t>(what)];
      } else if (what < 20) {
        stored += parts[std::uniform_int_distribution<std::size_t>(6, std::size(parts) - 1)(random)];
      } else if (what < 30) {
        stored += std::string(std::uniform_int_distribution<std::size_t>(60, 100)(random), 'L');
      } else if (what < 500) {
        stored += "word ";
      } else {
        stored += "\r\n";
      }
    }
    st.WriteBytes("mail/x.msg", stored);
    Screened state;
    ASSERT_EQ(Screen(st, state), ScreenPieceByPiece(platform::InputStream::FromText(stored))) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vellumix
