// The marks that open and close the blocks screening looks for, and the
// reading of a message in pieces to look for them: whole lines that cannot
// hold a mark are passed over in bulk, each byte looked at once.
#ifndef VELLUMIX_DRIVER_BLOCK_MARKS_H_
#define VELLUMIX_DRIVER_BLOCK_MARKS_H_

#include <string>
#include <string_view>

#include "platform/stream.h"

namespace vellumix {

// The blocks that keep a message from being converted.
enum class Block { kNone, kSevenPlus, kText, kHtml };

struct BlockMarks {
  Block block;
  std::string_view start;
  std::string_view end;
};

// The block whose start mark the piece holds, A-Z read as a-z; where it
// holds several, the first of 7plus, text and HTML decides, wherever each
// stands. Null when it holds none.
const BlockMarks* FindStartMark(std::string_view piece);

// Whether the piece holds the block's end mark: an HTML end without regard
// to case, the ends of 7plus and text blocks only as written.
bool HoldsEndMark(std::string_view piece, const BlockMarks& marks);

// Reads into `piece` the next piece (at most limit-1 characters, as
// InputStream::ReadPiece) that may hold what the screening looks for: a
// start mark, or with a block open, its end mark. Whole lines that hold
// none anywhere, not even across the cuts between their pieces, are passed
// over unread; where a line starts is told by `piece`, the piece read last
// (empty before the first). False at the end of the text.
bool ReadPieceToScreen(platform::InputStream& in, std::string& piece, const BlockMarks* open_block,
                       std::size_t limit);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_BLOCK_MARKS_H_
