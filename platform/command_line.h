// The command line Windows gives a program as one text: where the
// program's own name ends in it, and how a program that takes several
// arguments (vellumix-check) splits the rest. Paths never hold a double quote, so a quote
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

// Compares two names (or paths) as the file system matches them.
using SameName = bool (*)(std::string_view a, std::string_view b);

// Where the running program's own name ends in `line`, the whole command
// line, however the host wrote it: in quotes, unquoted with its blanks
// ("C:\Program Files (x86)\Corvina\SERVERS\SEND\vellumix.exe C:\...\X63.MSG x"),
// as a bare name, or not at all (the program named to the system apart
// from the line, which then holds only what the program is given: 0).
// Known by `program`, the path it was started from, and `other_names`,
// other file names the system knows it by (the short 8.3 name), with or
// without ".exe". A first word that names no such file but another program
// ("D:\link\vx.exe") is taken for the program, as the C runtime takes it.
std::size_t ProgramNameEnd(std::string_view line, std::string_view program,
                           const std::vector<std::string>& other_names, SameName same);

// The text after the program's own name and the blanks after it.
std::string_view TextAfterProgramName(std::string_view line, std::string_view program,
                                      const std::vector<std::string>& other_names, SameName same);

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_COMMAND_LINE_H_
