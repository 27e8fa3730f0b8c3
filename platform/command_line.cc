/*
 * Splits a command-line text in one pass, with two flags to tell whether an argument has begun and
 * whether a quote is open.
 */
#include "platform/command_line.h"

namespace vellumix::platform {

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::string argument;
  bool started = false;  // a quote starts an argument, empty as it may stay
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (started) arguments.push_back(argument);
      argument.clear();
      started = false;
    } else {
      argument.push_back(c);
      started = true;
    }
  }
  // A quote left open runs to the end of the text and still gives its argument.
  if (started) arguments.push_back(argument);
  return arguments;
}

}  // namespace vellumix::platform
