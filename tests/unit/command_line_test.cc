// The command line as Windows gives it: where the program's own name ends,
// however the host writes it, and how vellumix-check splits the rest (a
// quote only groups, so a folder quoted with its last backslash stays one
// argument).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/host_names.h"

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

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  std::string x(a), y(b);
  for (std::string* path : {&x, &y})
    for (char& c : *path)
      if (c == '/') c = '\\';
  return EqualIgnoringCase(x, y);
}

TEST(CommandLine, TheProgramsNameEndsWhereItsPathDoes) {
  constexpr const char* kProgram = "C:\\Program Files (x86)\\Corvina\\SERVERS\\SEND\\vellumix.exe";
  constexpr const char* kMessage = "C:\\Program Files (x86)\\Corvina\\mail\\X63.MSG x";
  const std::vector<std::string> short_name = {"C:\\PROGRA~2\\CORVINA\\SERVERS\\SEND\\VELLUM~1.EXE"};
  struct Case {
    const char* what;
    std::string line;
    std::string text;  // what the run is given
  };
  const std::string message = kMessage;
  const Case cases[] = {
      {"unquoted, blanks and all", std::string(kProgram) + " " + message, message},
      {"in quotes", "\"" + std::string(kProgram) + "\" " + message, message},
      {"in quotes, the message too", "\"" + std::string(kProgram) + "\" \"C:\\x y\\mail\\A.MSG\" x",
       "\"C:\\x y\\mail\\A.MSG\" x"},
      {"in other letters and slashes", "c:/program files (x86)/corvina/servers/send/VELLUMIX.EXE " + message, message},
      {"without .exe", "C:\\Program Files (x86)\\Corvina\\SERVERS\\SEND\\vellumix " + message, message},
      {"as a bare name", "vellumix.exe  C:\\CORVINA\\MAIL\\X12.MSG x", "C:\\CORVINA\\MAIL\\X12.MSG x"},
      {"by its short name", "C:\\PROGRA~2\\CORVINA\\SERVERS\\SEND\\VELLUM~1.EXE " + message, message},
      {"named apart", message, message},
      {"named apart, the message quoted", "\"C:\\x y\\mail\\A.MSG\" x", "\"C:\\x y\\mail\\A.MSG\" x"},
      {"named apart, a blank first", "  C:\\CORVINA\\MAIL\\X12.MSG x", "C:\\CORVINA\\MAIL\\X12.MSG x"},
      // A link or a copy under another name: the C runtime's first word.
      {"another program file", "D:\\link\\vx.exe C:\\CORVINA\\MAIL\\X12.MSG x", "C:\\CORVINA\\MAIL\\X12.MSG x"},
      {"another program file in quotes", "\"D:\\my link\\vx.EXE\" C:\\CORVINA\\MAIL\\X12.MSG x",
       "C:\\CORVINA\\MAIL\\X12.MSG x"},
      {"a folder named like the program", "C:\\vellumix\\mail\\X12.MSG x", "C:\\vellumix\\mail\\X12.MSG x"},
      {"the program alone", "\"" + std::string(kProgram) + "\"", ""},
      {"the program alone, unquoted", std::string(kProgram) + "  ", ""},
      {"nothing at all", "", ""},
      {"--version", std::string(kProgram) + " --version", "--version"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextAfterProgramName(c.line, kProgram, short_name, SameIgnoringCase), c.text) << c.what << ": " << c.line;
}

}  // namespace
}  // namespace vellumix::platform
