// The bundled example station, run as the README's main command runs it:
// what an operator trying Vellumix first sees must keep working.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_station.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

TEST(ExampleStation, EveryMessageDoesWhatTheReadmeShows) {
  ScratchStation st;
  fs::copy(VELLUMIX_SOURCE_DIR "/examples/station", st.home(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  st.WriteText("packet.ini", "[PATHS]\nPUB_DIR=" + st.Path("pub") + "\n");
  const std::string seven_plus = st.ReadBytes("mail/m0003.msg");

  for (const char* message : {"mail/m0001.msg", "mail/m0002.msg", "mail/m0003.msg"})
    ASSERT_EQ(st.Run(message), 0) << message;

  // At second 12 the first blank template from second 13 on is blank20.htm.
  std::string personal = st.ReadText("mail/m0001.msg");
  EXPECT_EQ(personal.substr(0, personal.find("<HTML>")),
            "P\nDL1ABC\n@DB0ABC.#NRW.DEU.EU\nField day report  ^.htm\nXLV0LD_1174\n");
  EXPECT_NE(personal.find("(template blank20.htm)"), std::string::npos);
  EXPECT_NE(personal.find("<BR><FONT COLOR=\"#FF0000\"><I>&gt; Will you be on 40 m on Saturday?"), std::string::npos);
  EXPECT_NE(personal.find("the dipole &amp; the small tuner"), std::string::npos);

  // The bulletin keeps its own HTML, and its picture came in from 7decode.
  std::string bulletin = st.ReadText("mail/m0002.msg");
  EXPECT_NE(bulletin.find("<IMG SRC=\"../htmlib/fieldday.svg\""), std::string::npos);
  EXPECT_TRUE(st.Exists("htmlib/fieldday.svg"));
  EXPECT_FALSE(st.Exists("7decode/fieldday.svg"));
  EXPECT_EQ(st.ReadText("htmlib.log"),
            "logo.svg      16 Dec 26  16\n"
            "antenna.svg    9 Oct 26  3\n"
            "fieldday.svg  16 Dec 26  1\n");

  // The 7plus part goes out as it came; its file is announced beside it.
  EXPECT_EQ(st.ReadBytes("mail/m0003.msg"), seven_plus);
  int info_messages = 0;
  for (const std::string& name : st.List("mail/send")) {
    std::string text = st.ReadText("mail/send/" + name);
    if (text.starts_with("P\nDL1ABC\n@DB0ABC.#NRW.DEU.EU\nZap Information file.\nINFO")) ++info_messages;
  }
  EXPECT_EQ(info_messages, 1);
  EXPECT_EQ(st.List("TEMP"), std::vector<std::string>{".keep"});
}

}  // namespace
}  // namespace vellumix::testing
