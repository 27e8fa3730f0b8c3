#include "library/reference_scanner.h"

namespace vellumix {

// TODO(library tracking): scan the page for library references.
void ScanLibraryReferences(RunState&, const std::string&) {}

}  // namespace vellumix
