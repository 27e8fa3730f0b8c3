// The convert decision: the subject's marks, then the settings file.
#ifndef VELLUMIX_DRIVER_CONVERT_DECISION_H_
#define VELLUMIX_DRIVER_CONVERT_DECISION_H_

#include <optional>
#include <string_view>

#include "station/outcome.h"
#include "station/records.h"

namespace vellumix {

// Applies the subject marks and the settings file (CONVERT=NO turns the
// trigger's meaning round); returns the settings
// when the message is to be converted, otherwise the run ends. May shorten
// SUBJECT.
ConverterSettings ReadConverterSettings(const Station& station, Message& message, Explanations* explain = nullptr,
                                        std::optional<bool>* journal_wanted = nullptr);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_CONVERT_DECISION_H_
