// Announcing a file whose first 7plus part is being sent.
#ifndef VELLUMIX_SEVENPLUS_PUBLISH_H_
#define VELLUMIX_SEVENPLUS_PUBLISH_H_

#include "run/run_state.h"
#include "sevenplus/file_lookup.h"

namespace vellumix {

// Finds SevenPlusFileName, writes its info file, has it encoded and queues
// it to the same addressee; the message itself goes out unchanged. Returns
// only when it gives up: the file is found nowhere, or its folder's list has
// no line for it.
void PublishSevenPlusFile(RunState& state);

// Everything before the info file is written: the addressee read again,
// PUB_DIR, the file found and its description read into Published. False
// when it gives up (the file is nowhere, or its list has no line for it);
// the run ends when packet.ini or the list cannot be read. Writes nothing.
bool PrepareAnnouncement(RunState& state, FileSearch& search);

}  // namespace vellumix

#endif  // VELLUMIX_SEVENPLUS_PUBLISH_H_
