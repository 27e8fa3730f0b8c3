#include "library/reference_scanner.h"

#include <cstring>

#include "platform/byte_scan.h"
#include "platform/host_names.h"

namespace vellumix {
namespace {

// A page is read in pieces of at most this many characters less one; a
// longer line comes as several pieces.
constexpr std::size_t kPieceLimit = 250;
// After a name, this much of the text that follows is searched on.
constexpr std::size_t kRemainingLimit = 251;
// The text after a prefix, with the lines joined to it, stops here; a piece
// that does not fit whole is used up all the same.
constexpr std::size_t kCollectedLimit = 511;
// A name runs to its first "." and this many characters more.
constexpr std::size_t kExtensionLength = 3;

struct Prefix {
  std::string_view text;
  LibraryKind kind;
};

// Tried in this order; the first that occurs anywhere in the text wins,
// not the one that stands leftmost.
constexpr Prefix kPrefixes[] = {
    {"../htmlib/", LibraryKind::kHtmlib},
    {"..\\htmlib\\", LibraryKind::kHtmlib},
    {"../htmlmid/", LibraryKind::kHtmlmid},
    {"..\\htmlmid\\", LibraryKind::kHtmlmid},
};

// Text mode ends the page at a Ctrl-Z: what follows must not be passed over
// as if it were read.
constexpr unsigned char kCtrlZ = 0x1A;

// Where the first of `lines` (whole lines, the last ending in a line feed)
// starts that holds ".." or a Ctrl-Z; the size of `lines` when none does.
std::size_t FirstLineWithTwoDots(std::string_view lines) {
  const char* const begin = lines.data();
  const char* const end = begin + lines.size();
  for (const char* at = platform::FindAnyOf<'.', kCtrlZ>(begin, end); at != end;
       at = platform::FindAnyOf<'.', kCtrlZ>(at + 1, end)) {
    if (*at == '.' && (at + 1 == end || at[1] != '.')) continue;
    std::size_t line_feed = lines.rfind('\n', static_cast<std::size_t>(at - begin));
    return line_feed == std::string_view::npos ? 0 : line_feed + 1;
  }
  return lines.size();
}

// The page as the scan reads it: in pieces; and from the start of a line,
// whole lines without ".." are passed over in bulk, unread. Every prefix
// begins with "..", so no piece of such a line holds one.
class PageReader {
 public:
  explicit PageReader(platform::InputStream& in) : in_(in) {}

  // The next piece, lower-cased, up to a NUL byte as the host's string
  // functions see it, cut and folded where it lies (a page is long, and a
  // copy per piece adds up). False at the end of the page.
  bool ReadLowerPiece(std::string& piece) {
    if (!ReadPiece(piece)) return false;
    LowerAsciiUpToNul(piece);
    return true;
  }

  // The next piece that may hold a prefix, as ReadLowerPiece gives it.
  bool ReadPieceWithPrefix(std::string& piece) {
    for (;;) {
      if (at_line_start_) PassOverLinesWithoutTwoDots();
      if (!ReadPiece(piece)) return false;
      if (std::string_view(piece).find("..") != std::string_view::npos) {
        LowerAsciiUpToNul(piece);
        return true;
      }
    }
  }

 private:
  bool ReadPiece(std::string& piece) {
    if (!in_.ReadPiece(piece, kPieceLimit)) return false;
    at_line_start_ = piece.back() == '\n';
    return true;
  }

  void PassOverLinesWithoutTwoDots() {
    for (;;) {
      std::string_view bytes = in_.Buffered();
      std::size_t last_line_feed = bytes.rfind('\n');
      if (last_line_feed == std::string_view::npos) return;
      std::size_t whole_lines = last_line_feed + 1;
      std::size_t passed = FirstLineWithTwoDots(bytes.substr(0, whole_lines));
      in_.Skip(passed);
      if (passed < whole_lines) return;
    }
  }

  platform::InputStream& in_;
  bool at_line_start_ = true;
};

// A tag that goes on over later lines: each line feed met before a ">" is
// replaced by the next piece of the page. Where the page ends first, the line
// feed is dropped and the walk ends.
void JoinUntilTagEnds(PageReader& page, std::string& collected) {
  std::size_t i = 0;
  while (i < collected.size()) {
    if (collected[i] == '>') return;
    if (collected[i] != '\n') {
      ++i;
      continue;
    }
    collected.erase(i, 1);
    std::string piece;
    if (!page.ReadLowerPiece(piece)) return;
    std::size_t room = kCollectedLimit - collected.size();
    collected.insert(i, piece, 0, room);
  }
}

}  // namespace

std::vector<LibraryReference> FindLibraryReferences(platform::InputStream& in) {
  std::vector<LibraryReference> references;
  PageReader page(in);
  std::string text;
  while (page.ReadPieceWithPrefix(text)) {
    for (;;) {
      const Prefix* prefix = nullptr;
      std::size_t at = std::string::npos;
      for (const Prefix& candidate : kPrefixes) {
        at = text.find(candidate.text);
        if (at != std::string::npos) {
          prefix = &candidate;
          break;
        }
      }
      if (prefix == nullptr) break;

      std::string collected = text.substr(at + prefix->text.size(), kCollectedLimit);
      JoinUntilTagEnds(page, collected);

      // The name ends three characters after its first "."; the character
      // after those is lost, and the search goes on behind it.
      std::size_t dot = collected.find('.');
      std::size_t name_end = dot == std::string::npos ? collected.size() : dot + 1 + kExtensionLength;
      references.push_back({collected.substr(0, name_end), prefix->kind});
      if (name_end + 1 >= collected.size()) break;  // nothing left to search
      text = collected.substr(name_end + 1, kRemainingLimit);
    }
  }
  return references;
}

LinkedLines FindLinkedLines(std::string file, platform::InputStream& text) {
  LinkedLines linked{std::move(file), {}};
  std::string piece;
  int line = 1;
  while (text.ReadPiece(piece, std::string::npos)) {
    for (const Prefix& prefix : kPrefixes)
      if (ContainsIgnoringCase(piece, prefix.text)) {
        linked.lines.emplace_back(line, piece);
        break;
      }
    if (piece.back() == '\n') ++line;
  }
  return linked;
}

namespace {

std::optional<LinkPlace> LineLinking(const LinkedLines& text, const LibraryReference& reference) {
  for (const auto& [line, piece] : text.lines)
    for (const Prefix& prefix : kPrefixes)
      if (prefix.kind == reference.kind && ContainsIgnoringCase(piece, std::string(prefix.text) + reference.name))
        return LinkPlace{text.file, line};
  return std::nullopt;
}

}  // namespace

std::optional<LinkPlace> FindLinkSource(const Station& station, const Explanations& record,
                                        const LibraryReference& reference, const LinkedLines& message) {
  const std::string templates = ShownPath(station, TemplateFolder(station));
  for (const SourceRead& read : record.reads()) {
    if (read.taken != Taken::kWholeFile || !StartsWithIgnoringCase(read.file, platform::LowerAscii(templates)))
      continue;
    HostTextFile text = OpenHostText(station.home_dir + read.file);
    if (!text.stream.is_open()) continue;
    if (std::optional<LinkPlace> place = LineLinking(FindLinkedLines(read.file, text.stream), reference))
      return place;
  }
  return LineLinking(message, reference);
}

std::optional<std::string> ReferenceLineFinder::TakeKeptPage() {
  if (!keeping_) return std::nullopt;
  keeping_ = false;
  return std::move(kept_);
}

void ReferenceLineFinder::See(std::string_view bytes) {
  if (keeping_ && kept_.size() + bytes.size() <= kKeptLimit) {
    kept_.append(bytes);
  } else if (keeping_) {
    keeping_ = false;
    std::string().swap(kept_);
  }
  if (first_line_ || bytes.empty()) return;
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* found = nullptr;
  // A ".." may lie across two pieces of output.
  if (dot_last_ && *begin == '.') found = begin;
  // Most pages hold neither: the library's search, quicker than any loop
  // here, passes over them.
  const char* const ctrl_z = found ? end : static_cast<const char*>(std::memchr(begin, kCtrlZ, bytes.size()));
  const char* const until = ctrl_z ? ctrl_z : end;
  for (const char* at = found ? until : begin; at < until;) {
    const char* dot = static_cast<const char*>(std::memchr(at, '.', static_cast<std::size_t>(until - at)));
    if (dot == nullptr) break;
    if (dot + 1 != end && dot[1] == '.') {
      found = dot;
      break;
    }
    at = dot + 1;
  }
  if (found == nullptr && ctrl_z != nullptr) found = ctrl_z;
  if (found != nullptr) {
    std::size_t line_feed = bytes.rfind('\n', static_cast<std::size_t>(found - begin));
    // None before it: the line began in an earlier piece.
    if (line_feed != std::string_view::npos) line_start_ = seen_ + line_feed + 1;
    first_line_ = line_start_;
    return;
  }
  std::size_t line_feed = bytes.rfind('\n');
  if (line_feed != std::string_view::npos) line_start_ = seen_ + line_feed + 1;
  seen_ += bytes.size();
  dot_last_ = end[-1] == '.';
}

void CountNoLibraryUses(const LibraryRun& run, std::string_view shown) {
  Explain(run.explain, shown, 0, "the page links to no library file");
  UpdateLibraryLogs(run, {});
}

void CountLibraryUses(const LibraryRun& run, platform::InputStream& page, std::string_view shown) {
  // The page is out already; only its uses go uncounted.
  if (!page.is_open())
    EndRun(Outcome::kConverted, std::string(shown), "converted, but the page cannot be read back: its library uses are not counted");
  std::vector<LibraryReference> references = FindLibraryReferences(page);
  page.Close();
  if (references.empty()) Explain(run.explain, shown, 0, "the page links to no library file");
  UpdateLibraryLogs(run, references);
}

void ScanLibraryReferences(const LibraryRun& run, const std::string& path, std::string_view shown) {
  platform::InputStream page = platform::InputStream::Open(path);
  CountLibraryUses(run, page, shown);
}

}  // namespace vellumix
