// How a program that takes several arguments (vellumix-check) splits its
// command-line text on Windows. Paths never hold a double quote, so a quote
// only ever groups: a backslash before it is kept as the path's own, and a
// folder given as "C:\Program Files\Corvina\" neither keeps the quote nor
// runs on into the next argument, as it would by the C runtime's rule.
#ifndef VELLUMIX_PLATFORM_COMMAND_LINE_H_
#define VELLUMIX_PLATFORM_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vellumix::platform {

// The arguments of `text`: split at blanks and tabs outside double quotes,
// each quote taken away, every other character kept. A pair of quotes with
// nothing between them is an empty argument.
std::vector<std::string> SplitArguments(std::string_view text);

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_COMMAND_LINE_H_
