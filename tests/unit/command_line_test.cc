// How vellumix-check splits its command line on Windows: a quote only
// groups, so a folder quoted with its last backslash stays one argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace vellumix::platform {
namespace {

TEST(CommandLine, SplitArgumentsKeepsEveryBackslash) {
  struct Case {
    std::string text;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"C:\\CORVINA", {"C:\\CORVINA"}},
      {"  C:\\CORVINA   mail\\X.MSG  ", {"C:\\CORVINA", "mail\\X.MSG"}},
      {"\"C:\\Program Files (x86)\\Corvina\"", {"C:\\Program Files (x86)\\Corvina"}},
      // By the C runtime's rule the \" would keep the quote and run on.
      {"\"C:\\Program Files (x86)\\Corvina\\\" \"C:\\Program Files (x86)\\Corvina\\mail\\X12.MSG\"",
       {"C:\\Program Files (x86)\\Corvina\\", "C:\\Program Files (x86)\\Corvina\\mail\\X12.MSG"}},
      {"\"D:\\Funk Station\\\" mail\\X.MSG --page \"D:\\out put.htm\"",
       {"D:\\Funk Station\\", "mail\\X.MSG", "--page", "D:\\out put.htm"}},
      {"C:\\\\share\\\\ x", {"C:\\\\share\\\\", "x"}},
      {"D:\\Funk\" \"Station\\", {"D:\\Funk Station\\"}},
      {"\"\" x", {"", "x"}},
      {"a\tb", {"a", "b"}},
      {"\"open quote to the end", {"open quote to the end"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.text), c.arguments) << c.text;
}

}  // namespace
}  // namespace vellumix::platform
