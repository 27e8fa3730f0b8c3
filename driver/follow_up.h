// The messages a conversion may leave for the operator and the send queue:
// a report, a copy of the page, and a plain-text re-send of a bulletin.
#ifndef VELLUMIX_DRIVER_FOLLOW_UP_H_
#define VELLUMIX_DRIVER_FOLLOW_UP_H_

#include <vector>

#include "driver/page_assembly.h"
#include "station/mail_files.h"
#include "driver/run_state.h"

namespace vellumix {

// Writes the follow-ups the settings ask for, in this order, each whole but
// not yet in its folder. The run ends, nothing posted, when one cannot be
// written. A forecast tells of each and keeps none.
std::vector<PendingMail> PrepareFollowUpMessages(RunState& state, const AssembledPage& page);

// Puts them in their folders, their names counted on from the run's clock
// reading; one that cannot be posted is passed over.
void PostFollowUpMessages(const RunState& state, std::vector<PendingMail>& follow_ups);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_FOLLOW_UP_H_
