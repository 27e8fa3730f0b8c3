// Announcing a file whose first 7plus part is being sent.
#ifndef VELLUMIX_DRIVER_ANNOUNCEMENT_H_
#define VELLUMIX_DRIVER_ANNOUNCEMENT_H_

#include <string_view>

#include "station/effects.h"
#include "station/records.h"

namespace vellumix {

// Finds the 7plus file named in the message's first part, writes its info
// file, has it encoded and queues it to the message's addressee, read again
// from `message`; the message itself goes out unchanged. Always ends the
// run, with the reason when nothing is announced.
[[noreturn]] void PublishSevenPlusFile(const Station& station, Message& message, std::string_view sevenplus_file_name,
                                       Effects& effects, Explanations* explain);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_ANNOUNCEMENT_H_
