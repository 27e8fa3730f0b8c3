// The references a page yields: prefixes, case, the cut after the extension,
// joined lines and the bounds of the pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "library/reference_scanner.h"
#include "platform/host_names.h"
#include "tests/support/case_name.h"
#include "platform/stream.h"
#include "tests/support/host_line_ends.h"
#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

constexpr LibraryKind kPic = LibraryKind::kHtmlib;
constexpr LibraryKind kSnd = LibraryKind::kHtmlmid;

// The references in a page the host stored: every line feed as CR LF.
std::vector<LibraryReference> ReferencesIn(std::string_view page_text) {
  platform::InputStream page = platform::InputStream::FromText(StoredText(page_text));
  return FindLibraryReferences(page);
}

std::string Describe(const std::vector<LibraryReference>& references) {
  std::string text;
  for (const LibraryReference& r : references)
    text += "[" + r.name + "|" + std::to_string(static_cast<int>(r.kind)) + "]";
  return text;
}

struct ScanCase {
  const char* what;
  std::string page;
  std::vector<LibraryReference> expected;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }

class ScannerCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerCases, FindsTheReferences) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(Describe(ReferencesIn(c.page)), Describe(c.expected)) << c.what;
}

const std::string k300(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    , ScannerCases,
    ::testing::Values(
        ScanCase{"no prefix", "<img src='htmlib/a.gif'>\n<p>../htmlibx</p>\n", {}},
        ScanCase{"capitals are lowered", "<img src='../HTMLIB/Logo.GIF'>\n", {{"logo.gif", kPic}}},
        ScanCase{"back slashes", "<embed src=..\\htmlmid\\chime.mid>\n", {{"chime.mid", kSnd}}},
        ScanCase{"four-letter extension is cut", "<img src=\"../htmlib/photo.jpeg\">\n", {{"photo.jpe", kPic}}},
        ScanCase{"two-letter extension keeps the quote", "<script src='../htmlib/a.js'></script>\n",
                 {{"a.js'", kPic}}},
        ScanCase{"htmlib prefixes before htmlmid ones",
                 "<a href='../htmlmid/x.wav'><img src='../htmlib/y.gif'></a>\n", {{"y.gif", kPic}}},
        ScanCase{"forward slash before back slash of the same library",
                 "<img src='..\\htmlib\\b.gif'><img src='../htmlib/f.gif'>\n", {{"f.gif", kPic}}},
        ScanCase{"the search goes on after a name",
                 "<img src='../htmlib/a.gif'><img src='../htmlib/b.png'><bgsound src='../htmlmid/c.mid'>\n",
                 {{"a.gif", kPic}, {"b.png", kPic}, {"c.mid", kSnd}}},
        ScanCase{"two references to one file",
                 "<img src='../htmlib/a.gif'>\n<img src='../htmlib/a.gif'>\n", {{"a.gif", kPic}, {"a.gif", kPic}}},
        ScanCase{"a tag ending on the next line",
                 "<embed src='../htmlmid/tune.mid'\nautostart=true><img src='../htmlib/z.gif'>\nlast\n",
                 {{"tune.mid", kSnd}, {"z.gif", kPic}}},
        ScanCase{"a joined line is not read again",
                 "<embed src='../htmlmid/tune.mid'\n" + std::string(200, 'y') + "../htmlib/far.gif>\n",
                 {{"tune.mid", kSnd}, {"far.gif", kPic}}},
        ScanCase{"no dot: the rest of the line is the name", "<a href=../htmlib/readme>x</a>\n<b>\n",
                 {{"readme>x</a>\n", kPic}}},
        ScanCase{"name in sub-folder", "<img src='../htmlib/Sub/Pic.gif'>\n", {{"sub/pic.gif", kPic}}},
        ScanCase{"short extension takes the tag end and line feed", "<img src=../htmlib/a.b>\n", {{"a.b>\n", kPic}}},
        ScanCase{"prefix split between pieces is lost",
                 std::string(244, ' ') + "../htmlib/a.gif>\n", {}},
        ScanCase{"name split between pieces keeps its first part",
                 std::string(235, ' ') + "../htmlib/abcdef.gif>\n", {{"abcd", kPic}}},
        ScanCase{"page ends while a tag is joined", "<img src='../htmlib/a\n", {{"a", kPic}}},
        ScanCase{"page ends in a reference without a line feed", "<img src='../htmlib/pic.g", {{"pic.g", kPic}}},
        ScanCase{"a NUL ends what is searched", std::string("<p>\0 ../htmlib/a.gif>\n", 22) + "<img src=../htmlib/b.gif>\n",
                 {{"b.gif", kPic}}},
        ScanCase{"Ctrl-Z ends the page", "<img src=../htmlib/a.gif>\n\x1a<img src=../htmlib/b.gif>\n",
                 {{"a.gif", kPic}}}),
    NameFromWhat());

TEST(LibraryScanner, OnlyTheFirst251CharactersAfterANameAreSearched) {
  // The tag goes on over a second line. After the name, 251 characters are
  // searched on: a reference that lies wholly inside them is found, one
  // further on is not, and the joined line is not read again.
  std::string first = "<img src='../htmlib/a.gif' alt='" + std::string(150, 'a') + "\n";
  std::string second = std::string(20, 'b') + "../htmlib/near.gif " + std::string(80, 'c') + "../htmlib/far.gif>\n";
  EXPECT_EQ(Describe(ReferencesIn(first + second)), "[a.gif|1][near.gif|1]");
}

TEST(LibraryScanner, JoiningStopsAt511Characters) {
  // A "reference" in running text with no ">" anywhere after it: the walk
  // joins lines until the collected text is full and the name is cut there.
  std::string page = "see ../htmlib/";
  for (int i = 0; i < 40; ++i) page += std::string(60, 'w') + "\n";
  page += "<img src=../htmlib/after.gif>\n";
  auto refs = ReferencesIn(page);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].name, std::string(511, 'w'));
  // The lines that were joined, even in part, are used up; later ones are read.
  EXPECT_EQ(refs[1].name, "after.gif");
}

TEST(LibraryScanner, LongLinesAndManyReferences) {
  std::string line;
  for (int i = 0; i < 2000; ++i) line += "<img src=../htmlib/p" + std::to_string(i % 10) + ".gif>";
  auto refs = ReferencesIn(line + "\n");
  // The line comes in pieces of 249 characters: a reference cut by a piece
  // boundary is lost or shortened, every other one is found whole.
  std::size_t whole = 0;
  for (const auto& r : refs) {
    EXPECT_EQ(r.kind, kPic);
    std::string full = r.name.empty() ? "" : "p" + r.name.substr(1, 1) + ".gif";
    EXPECT_EQ(full.substr(0, r.name.size()), r.name);
    if (r.name == full) ++whole;
  }
  std::size_t pieces = (line.size() + 1 + 248) / 249;
  EXPECT_LE(refs.size(), 2000u);
  EXPECT_GE(whole, 2000u - 2 * pieces);
}

// The scan read one piece at a time, as the design tells it: every piece
// lower-cased up to its NUL, every prefix looked for in it. The scanner
// passes over lines without ".." in bulk; both must find the same.
std::vector<LibraryReference> ReferencesPieceByPiece(platform::InputStream& page) {
  constexpr std::size_t kLimit = 250;
  auto read = [&](std::string& piece) {
    std::string raw;
    if (!page.ReadPiece(raw, kLimit)) return false;
    piece = platform::LowerAscii(raw.substr(0, raw.find('\0')));
    return true;
  };
  const std::pair<std::string_view, LibraryKind> prefixes[] = {
      {"../htmlib/", kPic}, {"..\\htmlib\\", kPic}, {"../htmlmid/", kSnd}, {"..\\htmlmid\\", kSnd}};
  std::vector<LibraryReference> references;
  std::string text;
  while (read(text)) {
    for (;;) {
      std::size_t at = std::string::npos;
      const std::pair<std::string_view, LibraryKind>* found = nullptr;
      for (const auto& prefix : prefixes) {
        if ((at = text.find(prefix.first)) != std::string::npos) {
          found = &prefix;
          break;
        }
      }
      if (found == nullptr) break;
      std::string collected = text.substr(at + found->first.size(), 511);
      for (std::size_t i = 0; i < collected.size() && collected[i] != '>';) {
        if (collected[i] != '\n') {
          ++i;
          continue;
        }
        collected.erase(i, 1);
        std::string piece;
        if (!read(piece)) break;
        collected.insert(i, piece, 0, 511 - collected.size());
      }
      std::size_t dot = collected.find('.');
      std::size_t end = dot == std::string::npos ? collected.size() : dot + 4;
      references.push_back({collected.substr(0, end), found->second});
      if (end + 1 >= collected.size()) break;
      text = collected.substr(end + 1, 251);
    }
  }
  return references;
}

// Pages of a few hundred kilobytes, read from a file so that lines and CR LF
// pairs fall across the read buffer's edges: lines with and without "..",
// references over several lines, long lines, NULs, lone CRs and a Ctrl-Z.
TEST(LibraryScanner, PassingOverLinesInBulkFindsWhatPieceByPieceFinds) {
  const std::string words[] = {"<b>", "text", "../HTMLIB/Logo.GIF>", "..\\htmlmid\\tune.mid\n autostart>",
                               "a..b", ".", "<img src='../htmlib/", "x.jpeg'>", std::string("nul\0../htmlib/n.gif", 20),
                               "\r", std::string(300, 'w'), "../htmlmid/", "\n"};
  ScratchStation folder;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 random(seed);
    std::string page;
    while (page.size() < 300000) {
      page += words[random() % std::size(words)];
      page += random() % 3 == 0 ? "\r\n" : " ";
    }
    if (seed % 2 == 0) page.insert(page.size() / 2, "\x1a");
    const std::string path = folder.Path("page" + std::to_string(seed));
    {
      platform::OutputStream out = platform::OutputStream::Create(path, platform::Mode::kBinary);
      out.Write(page);
      ASSERT_TRUE(out.Close());
    }
    platform::InputStream bulk = platform::InputStream::Open(path);
    platform::InputStream pieces = platform::InputStream::Open(path);
    EXPECT_EQ(Describe(FindLibraryReferences(bulk)), Describe(ReferencesPieceByPiece(pieces))) << "seed " << seed;
  }
}

// Where the first line holding ".." or a Ctrl-Z begins, found by looking at
// the whole page at once.
std::optional<std::uint64_t> FirstLineWithTwoDotsOrCtrlZ(std::string_view page) {
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\x1a' || (page[i] == '.' && i + 1 < page.size() && page[i + 1] == '.')) {
      std::size_t line_feed = page.rfind('\n', i);
      return line_feed == std::string_view::npos ? 0 : line_feed + 1;
    }
  }
  return std::nullopt;
}

struct FinderCase {
  const char* what;
  std::vector<std::string> pieces;
  std::optional<std::uint64_t> expected;
};

void PrintTo(const FinderCase& c, std::ostream* os) { *os << c.what; }

class FinderCases : public ::testing::TestWithParam<FinderCase> {};

TEST_P(FinderCases, FindsTheFirstLineThatMayHoldAReference) {
  const FinderCase& c = GetParam();
  ReferenceLineFinder finder;
  for (const std::string& piece : c.pieces) finder.See(piece);
  EXPECT_EQ(finder.first_line(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    , FinderCases,
    ::testing::Values(
        FinderCase{"none", {"<p>one. two.\r\n", "three.\r\n"}, std::nullopt},
        FinderCase{"nothing written", {}, std::nullopt},
        FinderCase{"on the first line", {"<img src=../htmlib/a.gif>\r\n"}, 0},
        FinderCase{"on a later line", {"a.\r\nb\r\n<img src=../htmlib/a.gif>\r\n"}, 7},
        FinderCase{"in a later piece", {"a.\r\nb\r\n", "x\r\n<img src=../htmlib/a.gif>"}, 10},
        FinderCase{"the dots split across pieces", {"a\r\nsrc=.", "./htmlib/a.gif"}, 3},
        FinderCase{"split, the line begun two pieces back", {"a\r\nsr", "c=.", "./htmlib/a.gif"}, 3},
        FinderCase{"a dot ends one piece, a line feed starts the next", {"a\r\nb.", "\r\n.c"}, std::nullopt},
        FinderCase{"a Ctrl-Z", {"a.\r\nb\x1a\r\n..\r\n"}, 4},
        FinderCase{"the first of two lines", {"x\r\n..a\r\n..b\r\n"}, 3},
        FinderCase{"pieces after the find change nothing", {"x\r\n..", "\r\n\r\n..", "\x1a"}, 3}),
    [](const ::testing::TestParamInfo<FinderCase>& info) { return CaseName(info.param.what); });

// Pages written through a stream in pieces of every size: the finder sees
// what the stream writes, and the scan from the line it found yields what
// the scan of the whole page yields.
TEST(LibraryScanner, TheScanFromTheFoundLineFindsWhatTheWholeScanFinds) {
  const std::string words[] = {"<b>", "text", "../HTMLIB/Logo.GIF>", "a..b", ".", "x.", ".y", "\n",
                               std::string("nul\0../htmlib/n.gif", 20), std::string(300, 'w'), "\x1a"};
  ScratchStation folder;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::string page;
    const std::size_t size = seed % 4 == 0 ? 200000 : random() % 2000;
    while (page.size() < size) {
      std::string word = words[random() % std::size(words)];
      // Most pages hold no reference until late, or none at all; the long
      // ones none in their first 100 KB, beyond the first read.
      const bool early = seed % 4 == 0 && page.size() < 100000;
      if ((early || random() % 50 != 0) && (word.find("..") != std::string::npos || word == "\x1a"))
        word = "plain";
      page += word;
      page += random() % 3 == 0 ? "\n" : " ";
    }
    const std::string path = folder.Path("page" + std::to_string(seed));
    ReferenceLineFinder finder;
    {
      platform::OutputStream out = platform::OutputStream::Create(path);
      out.Watch(&finder);
      for (std::size_t at = 0; at < page.size();) {
        const std::size_t n = std::min<std::size_t>(page.size() - at, 1 + random() % (seed % 2 ? 7 : 70000));
        out.Write(std::string_view(page).substr(at, n));
        at += n;
      }
      ASSERT_TRUE(out.Close());
    }
    const std::string stored = StoredText(page);
    EXPECT_EQ(finder.first_line(), FirstLineWithTwoDotsOrCtrlZ(stored)) << "seed " << seed;
    // A short page is kept as written, a long one not at all.
    const std::optional<std::string> kept = finder.TakeKeptPage();
    if (stored.size() <= ReferenceLineFinder::kKeptLimit) {
      EXPECT_EQ(kept, stored) << "seed " << seed;
    } else {
      EXPECT_EQ(kept, std::nullopt) << "seed " << seed;
    }
    if (seed % 4 == 0) {
      EXPECT_GT(finder.first_line().value_or(platform::kReadBufferSize + 1), platform::kReadBufferSize)
          << "seed " << seed;
    }
    platform::InputStream whole = platform::InputStream::Open(path);
    const std::string all = Describe(FindLibraryReferences(whole));
    if (!finder.first_line()) {
      EXPECT_EQ(all, "") << "seed " << seed;
      continue;
    }
    platform::InputStream from_line = platform::InputStream::Open(path);
    from_line.SkipTo(*finder.first_line());
    EXPECT_EQ(Describe(FindLibraryReferences(from_line)), all) << "seed " << seed;
    // A page held as text, as a forecast holds it, the same.
    platform::InputStream held = platform::InputStream::FromText(stored);
    held.SkipTo(*finder.first_line());
    EXPECT_EQ(Describe(FindLibraryReferences(held)), all) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vellumix::testing
