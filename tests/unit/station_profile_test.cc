/*
 * Checks how the keys in a station's PERSONAL.TXT become profile fields. The file is written into
 * a scratch station, or removed from it, before LoadStationProfile reads it through the station's
 * home folder. Bad lines and long values still give a profile, but a missing file ends the run
 * with an exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "station/station_profile.h"
#include "tests/support/scratch_station.h"

namespace vellumix {
namespace {

using testing::ScratchStation;

struct ProfileCase {
  std::string text;
  std::string mycall;
  std::string qth;
};

TEST(StationProfile, KeySeparatorAndValue) {
  // A key counts only at the start of a piece of at most 79 characters. "$QTH=" and 74 q's fill
  // one piece, so the $MYCALL after them starts the next and is read as a key, while QTH keeps 19
  // q's.
  const ProfileCase cases[] = {
      {"$MYCALL=DL1ABC\n", "DL1ABC", ""},
      {"$MYCALL = DL1ABC\n", "DL1ABC", ""},
      {"$MYCALL==DL1ABC\n", "DL1ABC", ""},
      {"$MYCALL DL1ABC\n", "DL1ABC", ""},
      {"$MYCALL=DL1ABC\n$MYCALL=\n", "", ""},
      {"$MYCALL=DL1ABC\n$MYCALL\n", "DL1ABC", ""},  // the key takes the line feed
      {"$MYCALL=DL1ABC\n$MYCALL", "", ""},          // a key ending the file empties
      {"$mycall=DL1ABC\n \t$MYCALL=X\n\t$MYCALL=Y\n", "", ""},
      {"$MYCALLX=DL1ABC\n", "", ""},
      {"$QTH= Big  town  \n", "", "Big  town  "},
      {"$QTH=First\n$QTH=Second\n", "", "Second"},
      {"$QTH=" + std::string(74, 'q') + "$MYCALL=CUT\n", "CUT", std::string(19, 'q')},
      {"$MYCALL=A\r\n$QTH=B\r\n", "A", "B"},
  };
  for (const ProfileCase& c : cases) {
    ScratchStation st;
    st.WriteBytes("PERSONAL.TXT", c.text);
    StationProfile profile = LoadStationProfile(Station{st.home()});
    EXPECT_EQ(profile.MYCALL, c.mycall) << c.text;
    EXPECT_EQ(profile.QTH, c.qth) << c.text;
  }
}

TEST(StationProfile, MissingFileEndsTheRun) {
  ScratchStation st;
  st.Remove("PERSONAL.TXT");
  // Caught by hand so that the outcome and file name inside the exception can be checked.
  try {
    LoadStationProfile(Station{st.home()});
    ADD_FAILURE() << "the run went on";
  } catch (const RunStopped& ends) {
    EXPECT_EQ(ends.end.outcome, Outcome::kProfileUnreadable);
    EXPECT_EQ(ends.end.file, "PERSONAL.TXT");
  }
}

TEST(StationProfile, FieldsAreCutToTheirWidths) {
  ScratchStation st;
  st.WriteText("PERSONAL.TXT", "$QRA=JO62QM12345\n$WAB=" + std::string(30, 'w') + "\n$BBS=DB0ABC-1234\n");
  StationProfile profile = LoadStationProfile(Station{st.home()});
  EXPECT_EQ(profile.QRA, "JO62QM123");
  EXPECT_EQ(profile.WAB, std::string(23, 'w'));
  EXPECT_EQ(profile.BBS, "DB0ABC-12");
}

}  // namespace
}  // namespace vellumix
