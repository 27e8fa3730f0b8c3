// Announcing a file whose first 7plus part is being sent.
#ifndef VELLUMIX_DRIVER_ANNOUNCEMENT_H_
#define VELLUMIX_DRIVER_ANNOUNCEMENT_H_

#include "driver/run_state.h"

namespace vellumix {

// Finds the 7plus file, writes its info file, has it encoded and queues it
// to the same addressee; the message itself goes out unchanged. Always ends
// the run, with the reason when nothing is announced.
[[noreturn]] void PublishSevenPlusFile(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_ANNOUNCEMENT_H_
