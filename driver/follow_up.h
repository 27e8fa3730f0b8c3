// The messages a conversion may leave for the operator and the send queue:
// a report, a copy of the page, and a plain-text re-send of a bulletin.
#ifndef VELLUMIX_DRIVER_FOLLOW_UP_H_
#define VELLUMIX_DRIVER_FOLLOW_UP_H_

#include "driver/run_state.h"

namespace vellumix {

// Writes the follow-ups the settings ask for, in this order, their names
// counted on from the run's clock reading. The run ends when one cannot be
// written.
void WriteFollowUpMessages(RunState& state);

void WriteSystemReport(RunState& state);
void WritePageCopy(RunState& state);
void ResendAsText(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_FOLLOW_UP_H_
