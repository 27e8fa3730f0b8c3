// The references to library files in a finished page.
#ifndef VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_
#define VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_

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

// The references of a page read from its start, in the order found, names
// lower-cased and cut after the first "." and three characters.
std::vector<LibraryReference> FindLibraryReferences(platform::InputStream& page);

}  // namespace vellumix

#endif  // VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_
