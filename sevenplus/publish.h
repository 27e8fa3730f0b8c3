// Announcing a file whose first 7plus part is being sent.
#ifndef VELLUMIX_SEVENPLUS_PUBLISH_H_
#define VELLUMIX_SEVENPLUS_PUBLISH_H_

#include "run/run_state.h"

namespace vellumix {

// Finds SevenPlusFileName, writes its info file, has it encoded and queues
// it to the same addressee; the message itself goes out unchanged. Returns
// only when it gives up: the file is found nowhere, or its folder's list has
// no line for it.
void PublishSevenPlusFile(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_SEVENPLUS_PUBLISH_H_
