// The messages a conversion may leave for the operator and the send queue:
// a report, a copy of the page, and a plain-text re-send of a bulletin.
#ifndef VELLUMIX_DRIVER_FOLLOW_UP_H_
#define VELLUMIX_DRIVER_FOLLOW_UP_H_

#include <cstdint>
#include <vector>

#include "driver/page_assembly.h"
#include "station/effects.h"
#include "station/mail_files.h"
#include "station/records.h"

namespace vellumix {

// Writes the follow-ups the settings in `inputs` ask for, in this order,
// each whole but not yet in its folder: a report of the message and the
// page, a copy of the page, the message again as plain text. The run ends,
// nothing posted, when one cannot be written.
std::vector<PendingMail> PrepareFollowUpMessages(const Station& station, const Message& message,
                                                 const RunInputs& inputs, const AssembledPage& page, Effects& effects,
                                                 Explanations* explain);

// Puts them in their folders, their names counted on from the run's clock
// reading, and tells `explain` what each folder receives. One that cannot
// be posted waits in mail\ for the next run to post, and `afterwards` says
// so; false when any waits.
bool PostFollowUpMessages(const Station& station, std::int64_t clock_reading, Effects& effects,
                          std::vector<PendingMail>& follow_ups, Explanations* explain,
                          std::vector<std::string>& afterwards);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_FOLLOW_UP_H_
