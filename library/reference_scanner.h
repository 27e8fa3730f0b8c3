// The references to library files in a finished page.
#ifndef VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_
#define VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_

#include <string>

#include "driver/run_state.h"

namespace vellumix {

// Records every reference to htmlib or htmlmid in the page at `path`.
void ScanLibraryReferences(RunState& state, const std::string& path);

}  // namespace vellumix

#endif  // VELLUMIX_LIBRARY_REFERENCE_SCANNER_H_
