// Where a run finds its station: the message path from the host's command
// line, the home folder from the message path (the one place it is worked
// out), and paths shown as the operator reads them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "station/station_layout.h"

namespace vellumix {
namespace {

TEST(StationLayout, TheMessagePathIsTakenFromTheCommandLine) {
  struct Case {
    std::string_view command_line;
    std::string_view message_path;
  };
  const Case cases[] = {
      {"C:\\CORVINA\\MAIL\\X12.MSG x", "C:\\CORVINA\\MAIL\\X12.MSG"},
      {"C:\\CORVINA\\MAIL\\X12.MSG", "C:\\CORVINA\\MAIL\\X12.MSG"},
      {"C:\\My Station\\MAIL\\X12.MSG x", "C:\\My Station\\MAIL\\X12.MSG"},
      {"\"C:\\Program Files (x86)\\Corvina\\MAIL\\X12.MSG\" x", "C:\\Program Files (x86)\\Corvina\\MAIL\\X12.MSG"},
      {"\"C:\\Corvina\\MAIL\\X12.MSG\"", "C:\\Corvina\\MAIL\\X12.MSG"},
      // A quote never closed is passed over, and the rest read as unquoted.
      {"\"C:\\a b\\MAIL\\X.MSG x", "C:\\a b\\MAIL\\X.MSG"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MessagePathFrom(c.command_line), c.message_path) << c.command_line;
}

TEST(StationLayout, TheHomeFolderIsTheFolderAboveTheMessagesFolder) {
  struct Case {
    std::string_view message_path;
    std::string_view home_dir;
  };
  const Case cases[] = {
      {"C:\\CORVINA\\MAIL\\X12.MSG", "C:\\CORVINA\\"},
      {"C:/CORVINA/MAIL/X12.MSG", "C:/CORVINA/"},
      {"C:\\CORVINA/MAIL\\X12.MSG", "C:\\CORVINA/"},
      {"/home/op/corvina/mail/x.msg", "/home/op/corvina/"},
      {"..\\mail\\x.msg", "..\\"},
      {"\\mail\\x.msg", "\\"},
      // Fewer than two separators: the current folder.
      {"mail\\x.msg", ""},
      {"x.msg", ""},
      {"/x.msg", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StationOfMessage(c.message_path).home_dir, c.home_dir) << c.message_path;
}

// Where the journal of a run that could not make out its message lies: the
// station the program is installed in, when it is.
TEST(StationLayout, AProgramInSERVERSSENDLiesInTheStationAbove) {
  struct Case {
    std::string_view program_path;
    std::optional<std::string_view> home_dir;
  };
  const Case cases[] = {
      {"C:\\Program Files (x86)\\Corvina\\SERVERS\\SEND\\vellumix.exe", "C:\\Program Files (x86)\\Corvina\\"},
      {"C:\\CORVINA\\servers\\Send\\VELLUMIX.EXE", "C:\\CORVINA\\"},
      {"/srv/corvina/SERVERS/SEND/vellumix", "/srv/corvina/"},
      {"/SERVERS/SEND/vellumix", "/"},
      {"SERVERS\\SEND\\vellumix.exe", ""},
      {"C:\\CORVINA\\SERVERS\\vellumix.exe", std::nullopt},
      {"C:\\CORVINA\\SEND\\vellumix.exe", std::nullopt},
      {"/home/op/build/vellumix", std::nullopt},
      {"vellumix", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Station> station = StationOfProgram(c.program_path);
    ASSERT_EQ(station.has_value(), c.home_dir.has_value()) << c.program_path;
    if (station) {
      EXPECT_EQ(station->home_dir, *c.home_dir) << c.program_path;
    }
  }
}

TEST(StationLayout, AHomeTheOperatorNamesEndsWithASeparator) {
  EXPECT_EQ(StationAt("C:\\CORVINA").home_dir, "C:\\CORVINA\\");
  EXPECT_EQ(StationAt("/srv/corvina/").home_dir, "/srv/corvina/");
  EXPECT_EQ(StationAt("C:\\CORVINA\\").home_dir, "C:\\CORVINA\\");
  EXPECT_EQ(StationAt("").home_dir, "");
}

TEST(StationLayout, PathsAreShownUnderTheHomeInTheHostsForm) {
  const Station station = StationAt("/srv/corvina");
  EXPECT_EQ(ShownPath(station, station.home_dir + "mail/x.msg"), "mail\\x.msg");
  EXPECT_EQ(ShownPath(station, SettingsPath(station)), "SERVERS\\SEND\\VELLUMIX.INI");
  EXPECT_EQ(ShownPath(station, "/elsewhere/x.msg"), "\\elsewhere\\x.msg");
  EXPECT_EQ(ShownPath(Station{}, "mail/x.msg"), "mail\\x.msg");
}

}  // namespace
}  // namespace vellumix
