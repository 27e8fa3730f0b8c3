// The convert decision: subject marks and the settings file
// SERVERS\SEND\VELLUMIX.INI, with a SETUP section and one per addressee.
#ifndef VELLUMIX_DRIVER_SETTINGS_H_
#define VELLUMIX_DRIVER_SETTINGS_H_

#include <string_view>

#include "run/run_state.h"

namespace vellumix {

// Applies the subject marks and the settings file; returns when the message
// is to be converted, otherwise the run ends. May shorten SUBJECT.
void ReadConverterSettings(RunState& state);

// A settings value counts as yes when it holds "YES" anywhere.
bool IsYes(std::string_view value);

// Applies one piece of the settings file. False when the reading stops.
bool ApplySettingsLine(RunState& state, std::string_view piece);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_SETTINGS_H_
