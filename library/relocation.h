// Moving a file that has arrived in 7decode or htmstore into its library.
#ifndef VELLUMIX_LIBRARY_RELOCATION_H_
#define VELLUMIX_LIBRARY_RELOCATION_H_

#include <string>

#include "library/library_log.h"

namespace vellumix {

// Copies `source` to `target` byte for byte, keeping the source's last-write
// time, reports the move to the operator in mail\receive, and deletes the
// source. The copy is made under a temporary name beside the target and put
// on the disk before it takes the target's name, never over an existing
// file: the library never holds a partial file, and the source is deleted
// only once the whole copy is in place, and the deletion is flushed. The
// report is written before the copy takes its name and posted after, and an
// intent record names both, so that a run cut off in between leaves the
// report and the deletion to the next run (station/roll_forward.h); when the
// record cannot be written, nothing moves. The caller learns nothing of the
// outcome.
void RelocateLibraryFile(const LibraryRun& run, const std::string& source, const std::string& target);

}  // namespace vellumix

#endif  // VELLUMIX_LIBRARY_RELOCATION_H_
