// The station's own details, as the host keeps them in PERSONAL.TXT.
#ifndef VELLUMIX_RUN_STATION_PROFILE_H_
#define VELLUMIX_RUN_STATION_PROFILE_H_

#include <string_view>

#include "run/run_state.h"

namespace vellumix {

// Fills the station profile from HomeDir's PERSONAL.TXT (once per run).
// The run ends when the file cannot be opened.
void LoadStationProfile(RunState& state);

// Applies one piece of PERSONAL.TXT to the profile.
void ApplyProfileLine(StationProfile& profile, std::string_view piece);

}  // namespace vellumix

#endif  // VELLUMIX_RUN_STATION_PROFILE_H_
