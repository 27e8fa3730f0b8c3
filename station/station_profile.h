// The station's own details, as the host keeps them in PERSONAL.TXT.
#ifndef VELLUMIX_STATION_STATION_PROFILE_H_
#define VELLUMIX_STATION_STATION_PROFILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station/records.h"

namespace vellumix {

// Reads the station profile from the home folder's PERSONAL.TXT. The run
// ends when the file cannot be read.
StationProfile LoadStationProfile(const Station& station);

// What one piece of PERSONAL.TXT sets, as ApplyProfileLine reads it:
// the key, the value as kept, and whether it was cut to the field's width.
// Nothing for a piece that sets no field.
struct ProfileSetting {
  std::string_view key;
  std::string value;
  bool cut = false;
};
std::optional<ProfileSetting> ReadProfileSetting(std::string_view piece);
// Every key the profile is read for ("$MYCALL"), for vellumix-check to name
// the one meant.
std::vector<std::string_view> ProfileKeyNames();

// Applies one piece of PERSONAL.TXT, from `line` of it, to the profile.
void ApplyProfileLine(StationProfile& profile, std::string_view piece, int line = 0);

// The run's record of the value of `key` ("$MYCALL") it prints or signs
// with: the line of PERSONAL.TXT that set it, or none.
void ExplainProfileValue(Explanations* explain, const Station& station, const StationProfile& profile,
                         std::string_view key);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_STATION_PROFILE_H_
