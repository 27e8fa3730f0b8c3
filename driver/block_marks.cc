#include "driver/block_marks.h"

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "platform/byte_scan.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

// In the order they are tested; the first start mark a piece holds decides.
constexpr BlockMarks kBlockMarks[] = {
    {Block::kSevenPlus, "go_7+", "stop_7+"},
    {Block::kText, "go_text", "stop_text"},
    {Block::kHtml, "<html>", "</html>"},
};

constexpr std::array<std::string_view, std::size(kBlockMarks)> StartMarks() {
  std::array<std::string_view, std::size(kBlockMarks)> starts;
  for (std::size_t i = 0; i < starts.size(); ++i) starts[i] = kBlockMarks[i].start;
  return starts;
}
constexpr auto kStartMarks = StartMarks();

// A mark is looked for at its case-free anchor, which is searched for as
// it stands.
constexpr unsigned char kUnderscore = '_';
constexpr unsigned char kLessThan = '<';
// Text mode ends the text at a Ctrl-Z: what follows must not be passed
// over as if it were read.
constexpr unsigned char kCtrlZ = 0x1A;

constexpr bool AnchoredAtSearchedBytes(std::string_view mark) {
  std::size_t at = CaseFreeAnchor(mark);
  return at < mark.size() && (mark[at] == kUnderscore || mark[at] == kLessThan) &&
         mark.find('\n') == std::string_view::npos;
}

constexpr bool AllAnchoredAtSearchedBytes() {
  for (const BlockMarks& marks : kBlockMarks)
    if (!AnchoredAtSearchedBytes(marks.start) || !AnchoredAtSearchedBytes(marks.end)) return false;
  return true;
}
static_assert(AllAnchoredAtSearchedBytes(), "FirstLineToRead searches for '_' and '<' only");

// Whether one of `marks` stands in `text` with its anchor at `at`, A-Z read
// as a-z (so an end mark matched as written is found too).
bool MarkAnchoredAt(std::string_view text, std::size_t at, std::span<const std::string_view> marks) {
  for (std::string_view mark : marks) {
    std::size_t anchor = CaseFreeAnchor(mark);
    if (text[at] == mark[anchor] && at >= anchor && StartsWithIgnoringCase(text.substr(at - anchor), mark))
      return true;
  }
  return false;
}

// The marks anchored at "<" are "<html>" and "</html>": their ">" stands
// five or six bytes after it. Text dense with markup has a "<" every few
// bytes, and "<b>" or "<i>" is never a mark.
constexpr bool AngleMarksCloseAtFiveOrSix() {
  for (const BlockMarks& marks : kBlockMarks) {
    for (std::string_view mark : {marks.start, marks.end}) {
      std::size_t at = CaseFreeAnchor(mark);
      if (mark[at] != kLessThan) continue;
      std::size_t close = mark.size() - 1 - at;
      if (mark.back() != '>' || (close != 5 && close != 6)) return false;
    }
  }
  return true;
}
static_assert(AngleMarksCloseAtFiveOrSix(), "FindCandidate looks for the '>' of \"<html>\" and \"</html>\"");

// The first byte of [from, end) where a mark may be anchored: a "_", a "<"
// with a ">" five or six bytes on, or a Ctrl-Z; end when there is none. A
// block of bytes at a time, with the tail (where the ">" may lie past the
// end) left to the plain search of the anchors.
const char* FindCandidate(const char* from, const char* end) {
  using Bytes = platform::ByteBlock;
  constexpr std::ptrdiff_t kReach = 6 + Bytes::kSize;
  for (; end - from >= kReach; from += Bytes::kSize) {
    const Bytes bytes = Bytes::Load(from);
    const Bytes::Marks closes = Bytes::Or(Bytes::Load(from + 5).Equal('>'), Bytes::Load(from + 6).Equal('>'));
    const std::uint32_t marks = Bytes::Bits(Bytes::Or(Bytes::Or(bytes.Equal(kUnderscore), bytes.Equal(kCtrlZ)),
                                                      Bytes::And(bytes.Equal(kLessThan), closes)));
    if (marks != 0) return from + std::countr_zero(marks);
  }
  return platform::FindAnyOf<kUnderscore, kLessThan, kCtrlZ>(from, end);
}

// Where the first line of `lines` (whole lines, the last one ending in a
// line feed) starts that may hold one of `marks`, or a Ctrl-Z; the size of
// `lines` when none does. A mark in a piece stands in its line as well, so
// a line without one anywhere has no piece with one.
std::size_t FirstLineToRead(std::string_view lines, std::span<const std::string_view> marks) {
  const char* const begin = lines.data();
  const char* const end = begin + lines.size();
  for (const char* at = FindCandidate(begin, end); at != end; at = FindCandidate(at + 1, end)) {
    auto offset = static_cast<std::size_t>(at - begin);
    if (*at == kCtrlZ || MarkAnchoredAt(lines, offset, marks)) {
      std::size_t line_feed = lines.rfind('\n', offset);
      return line_feed == std::string_view::npos ? 0 : line_feed + 1;
    }
  }
  return lines.size();
}

// Passes over the whole lines ahead in the stream's buffer that hold none
// of `marks`, refilling the buffer as it is used up.
void PassOverLinesWithout(platform::InputStream& in, std::span<const std::string_view> marks) {
  for (;;) {
    std::string_view bytes = in.Buffered();
    std::size_t last_line_feed = bytes.rfind('\n');
    if (last_line_feed == std::string_view::npos) return;
    std::size_t whole_lines = last_line_feed + 1;
    std::size_t passed = FirstLineToRead(bytes.substr(0, whole_lines), marks);
    in.Skip(passed);
    if (passed < whole_lines) return;
  }
}

}  // namespace

const BlockMarks* FindStartMark(std::string_view piece) {
  for (const BlockMarks& marks : kBlockMarks)
    if (ContainsIgnoringCase(piece, marks.start)) return &marks;
  return nullptr;
}

bool HoldsEndMark(std::string_view piece, const BlockMarks& marks) {
  return marks.block == Block::kHtml ? ContainsIgnoringCase(piece, marks.end) : Contains(piece, marks.end);
}

bool ReadPieceToScreen(platform::InputStream& in, std::string& piece, const BlockMarks* open_block,
                       std::size_t limit) {
  if (piece.empty() || piece.back() == '\n') {
    if (open_block == nullptr) {
      PassOverLinesWithout(in, kStartMarks);
    } else {
      PassOverLinesWithout(in, std::span(&open_block->end, 1));
    }
  }
  return in.ReadPiece(piece, limit);
}

}  // namespace vellumix
