/*
 * Reads PERSONAL.TXT piece by piece into a StationProfile, led by one table of keys, fields and
 * widths. LoadStationProfile opens the file, counts its lines and hands each piece to
 * ApplyProfileLine, which stores the value and the line it came from. ReadProfileSetting does the
 * same split, lookup and cut without a profile, so a change to one of the two belongs in the
 * other.
 */
#include "station/station_profile.h"

#include "station/host_text.h"

namespace vellumix {
namespace {

struct ProfileKey {
  std::string_view key;
  // A pointer to member, so that one assignment in ApplyProfileLine serves every row of the table.
  std::string StationProfile::*field;
  std::size_t width;  // characters the field holds; longer values are cut
};

// In the order the keys are compared. MYCALL takes whatever a piece carries.
constexpr ProfileKey kProfileKeys[] = {
    {"$PROGRAM_VERSION", &StationProfile::VERSION, 19},
    {"$1STNAME", &StationProfile::FIRSTNAME, 19},
    {"$2NDNAME", &StationProfile::SECONDNAME, 19},
    {"$MYCALL", &StationProfile::MYCALL, 79},
    {"$QTH", &StationProfile::QTH, 19},
    {"$QRA", &StationProfile::QRA, 9},
    {"$WAB", &StationProfile::WAB, 23},
    {"$BBS", &StationProfile::BBS, 9},
};

// Keys match exactly, capitals and "$" included.
const ProfileKey* FindProfileKey(std::string_view key) {
  for (const ProfileKey& k : kProfileKeys)
    if (key == k.key) return &k;
  return nullptr;
}

}  // namespace

std::vector<std::string_view> ProfileKeyNames() {
  std::vector<std::string_view> names;
  for (const ProfileKey& k : kProfileKeys) names.push_back(k.key);
  return names;
}

std::optional<ProfileSetting> ReadProfileSetting(std::string_view piece) {
  std::optional<KeyValue> line = SplitKeyValue(piece);
  if (!line) return std::nullopt;
  const ProfileKey* k = FindProfileKey(line->key);
  if (k == nullptr) return std::nullopt;
  // The key is the table's own text and does not depend on the piece. A $QRA value of 12
  // characters keeps 9 and counts as cut; one of exactly 9 does not.
  return ProfileSetting{k->key, std::string(line->value.substr(0, k->width)), line->value.size() > k->width};
}

void ApplyProfileLine(StationProfile& profile, std::string_view piece, int line) {
  std::optional<KeyValue> split = SplitKeyValue(piece);
  if (!split) return;
  const ProfileKey* k = FindProfileKey(split->key);
  if (k == nullptr) return;
  profile.*(k->field) = std::string(split->value.substr(0, k->width));
  // A key given twice keeps its last value, and the line number moves with it.
  profile.set_on.insert_or_assign(std::string(k->key), line);
}

void ExplainProfileValue(Explanations* explain, const Station& station, const StationProfile& profile,
                         std::string_view key) {
  if (explain == nullptr) return;
  explain->Read({ShownPath(station, ProfilePath(station)), profile.LineOf(key), Taken::kValue, std::string(key)});
}

StationProfile LoadStationProfile(const Station& station) {
  const std::string path = ProfilePath(station);
  HostTextFile text = OpenHostText(path);
  platform::InputStream& file = text.stream;
  if (!file.is_open())
    EndRun(Outcome::kProfileUnreadable, EndCause::kFileMissing, ShownPath(station, path),
           ": the message goes out as it came");
  if (text.misfit)
    EndRun(Outcome::kProfileUnreadable, EndCause::kUtf16Misfit, ShownPath(station, path),
           text.misfit->Rest() + ": the message goes out as it came", text.misfit->line);
  StationProfile profile;
  std::string piece;
  int line = 1;
  while (file.ReadPiece(piece, kPieceLimit)) {
    // The rest of a line longer than a piece is a piece of its own, on the
    // line it goes on.
    ApplyProfileLine(profile, piece, line);
    if (!piece.empty() && piece.back() == '\n') ++line;
  }
  // Asked after the loop, because a read error can end it just as the end of the file does, and a
  // profile read in part must not be returned.
  if (file.Failed())
    EndRun(Outcome::kProfileUnreadable, ShownPath(station, path), "cannot be read whole: the message goes out as it came");
  return profile;
}

}  // namespace vellumix
