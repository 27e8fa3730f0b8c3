// The references to library files in a finished page.
#ifndef VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_
#define VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/library_log.h"
#include "platform/stream.h"

namespace vellumix {

// Records every reference to htmlib or htmlmid in the page at `path` (shown
// as `shown`) in the library logs. The run ends when the page cannot be
// opened.
void ScanLibraryReferences(const LibraryRun& run, const std::string& path, std::string_view shown);

// The same for a page read from `page`; the run ends when it is not open.
void CountLibraryUses(const LibraryRun& run, platform::InputStream& page, std::string_view shown);

// Where the first line of a page that may hold a library reference begins,
// found as the page is written: the line of its first ".." or Ctrl-Z. The
// scan of the page finds nothing before that line, so it may start there,
// and a page without one holds no reference at all. A short page is kept
// as written, so that its scan need not read it back.
class ReferenceLineFinder : public platform::ByteWatcher {
 public:
  // The longest page kept.
  static constexpr std::size_t kKeptLimit = 64 * 1024;

  void See(std::string_view bytes) override;
  // The offset of that line's first byte, nullopt while none was seen.
  std::optional<std::uint64_t> first_line() const { return first_line_; }
  // The page's bytes as written, where they are no more than kKeptLimit.
  std::optional<std::string> TakeKeptPage();

 private:
  std::optional<std::uint64_t> first_line_;
  std::uint64_t seen_ = 0;
  // The offset of the line the bytes seen so far end in.
  std::uint64_t line_start_ = 0;
  bool dot_last_ = false;
  bool keeping_ = true;
  std::string kept_;
};

// The uses of a page none of whose lines may hold a reference: the logs
// are kept as a scan that finds nothing keeps them.
void CountNoLibraryUses(const LibraryRun& run, std::string_view shown);

// The references of a page read from its start, in the order found, names
// lower-cased and cut after the first "." and three characters.
std::vector<LibraryReference> FindLibraryReferences(platform::InputStream& page);

LinkedLines FindLinkedLines(std::string file, platform::InputStream& text);

// Where the page's link to `reference` was written: the first line of a
// file the run read whole under the template folder (its template or a
// fragment, as `record` names them) that holds it, else the first of the
// message's `message` lines that does; none where neither holds it.
struct LinkPlace {
  std::string file;  // as the operator names it
  int line = 0;
};
std::optional<LinkPlace> FindLinkSource(const Station& station, const Explanations& record,
                                        const LibraryReference& reference, const LinkedLines& message = {});

}  // namespace vellumix

#endif  // VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_
