// The references to library files in a finished page.
#ifndef VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_
#define VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_

#include <string>
#include <vector>

#include "run/run_state.h"
#include "library/library_log.h"
#include "platform/stream.h"

namespace vellumix {

// Records every reference to htmlib or htmlmid in the page at `path` in the
// library logs. The run ends when the page cannot be opened.
void ScanLibraryReferences(RunState& state, const std::string& path);

// The references of a page read from its start, in the order found, names
// lower-cased and cut after the first "." and three characters.
std::vector<LibraryReference> FindLibraryReferences(platform::InputStream& page);

}  // namespace vellumix

#endif  // VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_
