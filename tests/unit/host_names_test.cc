// Path and name rules of the host: components, last element and folder,
// the one spelling of a path, and the names its system keeps for devices.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/host_names.h"

namespace vellumix::platform {
namespace {

// Table tests of path rules that work on text alone: each row pairs an input with the answer
// expected, and a failing check prints that input. No row needs a file on disk. Slash and
// backslash both separate, in one path too, and the tables share nothing, so a row can be added to
// one without touching the others.
TEST(HostNames, PathComponents) {
  struct Case {
    std::string_view path;
    std::vector<std::string_view> components;
  };
  const Case cases[] = {
      {"C:\\corvina\\mail\\x.msg", {"C:", "corvina", "mail", "x.msg"}},
      {"/home/a/b", {"home", "a", "b"}},
      {"a//b\\\\c/", {"a", "b", "c"}},
      {"./a/../b", {".", "a", "..", "b"}},
      {"", {}},
      {"\\", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PathComponents(c.path), c.components) << c.path;
}

// The cut falls at the last separator of either kind, and that separator goes to neither half:
// folder/ has an empty last element, and /x has the same empty folder as a bare x.msg.
TEST(HostNames, LastPathElementAndPathFolder) {
  struct Case {
    std::string_view path, last, folder;
  };
  const Case cases[] = {
      {"mail\\send\\x.msg", "x.msg", "mail\\send"},
      {"mail/send/x.msg", "x.msg", "mail/send"},
      {"mixed/sep\\x", "x", "mixed/sep"},
      {"x.msg", "x.msg", ""},
      {"folder/", "", "folder"},
      {"/x", "x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastPathElement(c.path), c.last) << c.path;
    EXPECT_EQ(PathFolder(c.path), c.folder) << c.path;
  }
}

// A .. takes off the component before it and stays when none is left: in a/../../b the first
// removes a and the second remains, giving \..\b.
TEST(HostNames, FoldedPathIsOneSpellingForOneFile) {
  struct Case {
    std::string_view path, folded;
  };
  const Case cases[] = {
      {"C:\\Corvina\\HTMLIB", "\\c:\\corvina\\htmlib"},
      {"c:/corvina/htmlib/", "\\c:\\corvina\\htmlib"},
      {"/home/x/./HTMLIB", "\\home\\x\\htmlib"},
      {"/home/x/mail/../htmlib", "\\home\\x\\htmlib"},
      {"../a", "\\..\\a"},
      {"a/../../b", "\\..\\b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldedPath(c.path), c.folded) << c.path;
}

// Case, an extension and blanks before the dot make no difference, but the whole stem must match,
// so CONSOLE and COM10 are ordinary names.
TEST(HostNames, DeviceNames) {
  struct Case {
    std::string_view name;
    bool device;
  };
  const Case cases[] = {
      {"CON", true},          {"con", true},          {"nul", true},         {"NUL.TXT", true},
      {"COM1.GIF", true},     {"com9", true},         {"LPT9", true},        {"lpt1.txt", true},
      {"PRN", true},          {"AUX", true},          {"CON .txt", true},    {"CLOCK$", true},
      {"COM0", false},        {"LPT0", false},        {"COM10", false},      {"CONFIG.SYS", false},
      {"CONSOLE", false},     {"NULL", false},        {"logo.gif", false},   {"", false},
      {"COM\xB9", true},      {"xCON", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDeviceName(c.name), c.device) << c.name;
}

}  // namespace
}  // namespace vellumix::platform
