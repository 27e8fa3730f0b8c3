// The host's paths and command line are text in the ANSI code page; the
// Windows files of the platform layer widen them, and narrow the system's
// answers, through these.
#ifndef VELLUMIX_PLATFORM_WINDOWS_ANSI_TEXT_H_
#define VELLUMIX_PLATFORM_WINDOWS_ANSI_TEXT_H_

#include <string>
#include <string_view>

namespace vellumix::platform::windows {

// `text` in the code page `code_page` (the station's 1252, the console's).
std::wstring WideFromCodePage(unsigned code_page, std::string_view text);
std::wstring WideFromAnsi(std::string_view text);
// `lossy` tells the caller that a character had no ANSI form.
std::string AnsiFromWide(std::wstring_view text, bool* lossy = nullptr);

}  // namespace vellumix::platform::windows

#endif  // VELLUMIX_PLATFORM_WINDOWS_ANSI_TEXT_H_
