// What a console program (vellumix-check) needs of the console beyond
// writing its text (WriteStandardText in platform/platform.h): whether it
// was started in a console of its own, as a double-click starts it, whose
// window closes the moment it ends.
#ifndef VELLUMIX_PLATFORM_CONSOLE_TEXT_H_
#define VELLUMIX_PLATFORM_CONSOLE_TEXT_H_

#include <string_view>

namespace vellumix::platform {

// Whether this process is the only one in its console, reads from and
// writes to it, and was started by a Windows program that runs on: a
// double-click in Explorer, not typed at a prompt (where the prompt's own
// process shares the console), nor with its output redirected, nor started
// by Wine from a terminal. Always false on POSIX, where a terminal
// outlives the programs it runs.
bool AloneInItsConsole();

// Writes `text`, which the operator asked for (the version), where the
// operator who started the program sees it: to its standard output where
// that is a console, a file or a pipe, else to the console of the program
// that started it, for a program that has no console of its own
// (vellumix.exe, which the host starts unseen). Nothing where there is
// neither.
void WriteToStartersConsole(std::string_view text);

// Writes `prompt` to the console and waits until Enter is pressed (or the
// input ends).
void WaitForEnter(std::string_view prompt);

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_CONSOLE_TEXT_H_
