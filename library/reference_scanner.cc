#include "library/reference_scanner.h"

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

// The next piece, lower-cased, up to a NUL byte as the host's string
// functions see it. False at the end of the page.
bool ReadLowerPiece(platform::InputStream& page, std::string& piece) {
  // Cut and folded where it lies: a page is long, and a copy per piece
  // adds up.
  if (!page.ReadPiece(piece, kPieceLimit)) return false;
  LowerAsciiUpToNul(piece);
  return true;
}

// The next piece that may hold a prefix, as ReadLowerPiece gives it. Every
// prefix begins with "..": most pieces are passed over with one search,
// before they are cut and folded. False at the end of the page.
bool ReadPieceWithPrefix(platform::InputStream& page, std::string& piece) {
  while (page.ReadPiece(piece, kPieceLimit)) {
    const char* const end = piece.data() + piece.size();
    for (const char* dot = platform::FindAnyOf<'.'>(piece.data(), end); dot != end;
         dot = platform::FindAnyOf<'.'>(dot + 1, end)) {
      if (dot + 1 < end && dot[1] == '.') {
        LowerAsciiUpToNul(piece);
        return true;
      }
    }
  }
  return false;
}

// A tag that goes on over later lines: each line feed met before a ">" is
// replaced by the next piece of the page. Where the page ends first, the line
// feed is dropped and the walk ends.
void JoinUntilTagEnds(platform::InputStream& page, std::string& collected) {
  std::size_t i = 0;
  while (i < collected.size()) {
    if (collected[i] == '>') return;
    if (collected[i] != '\n') {
      ++i;
      continue;
    }
    collected.erase(i, 1);
    std::string piece;
    if (!ReadLowerPiece(page, piece)) return;
    std::size_t room = kCollectedLimit - collected.size();
    collected.insert(i, piece, 0, room);
  }
}

}  // namespace

std::vector<LibraryReference> FindLibraryReferences(platform::InputStream& page) {
  std::vector<LibraryReference> references;
  std::string text;
  while (ReadPieceWithPrefix(page, text)) {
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

void CountLibraryUses(const LibraryRun& run, platform::InputStream& page, std::string_view shown) {
  std::vector<LibraryReference> references = FindLibraryReferences(page);
  page.Close();
  if (references.empty()) Explain(run.explain, shown, 0, "the page links to no library file");
  UpdateLibraryLogs(run, references);
}

void ScanLibraryReferences(const LibraryRun& run, const std::string& path, std::string_view shown) {
  platform::InputStream page = platform::InputStream::Open(path);
  // The page is out already; only its uses go uncounted.
  if (!page.is_open())
    EndRun(Outcome::kConverted, std::string(shown), "converted, but the page cannot be read back: its library uses are not counted");
  CountLibraryUses(run, page, shown);
}

}  // namespace vellumix
