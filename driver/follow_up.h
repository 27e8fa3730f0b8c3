// The messages a conversion may leave for the operator and the send queue:
// a report, a copy of the page, and a plain-text re-send of a bulletin.
#ifndef VELLUMIX_DRIVER_FOLLOW_UP_H_
#define VELLUMIX_DRIVER_FOLLOW_UP_H_

#include <optional>
#include <vector>

#include "run/mail_files.h"
#include "run/run_state.h"

namespace vellumix {

// Writes the follow-ups the settings ask for, in this order, each whole but
// not yet in its folder. The run ends, nothing posted, when one cannot be
// written.
std::vector<PendingMail> PrepareFollowUpMessages(RunState& state);

// Puts them in their folders, their names counted on from the run's clock
// reading; one that cannot be posted is passed over.
void PostFollowUpMessages(RunState& state, std::vector<PendingMail>& follow_ups);

PendingMail WriteSystemReport(RunState& state);
PendingMail WritePageCopy(RunState& state);
// Nothing for a message that is no bulletin.
std::optional<PendingMail> ResendAsText(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_FOLLOW_UP_H_
