// Where the Windows build looks for the encoder library, in parts a test can
// reach: the path beside the program, and the load that a system without
// the safe search flags gets.
#ifndef VELLUMIX_PLATFORM_WINDOWS_LIBRARY_SEARCH_H_
#define VELLUMIX_PLATFORM_WINDOWS_LIBRARY_SEARCH_H_

#include <string>
#include <string_view>

namespace vellumix::platform::windows {

// The running program's full path, as the system gives it; empty when it
// cannot be had.
std::wstring ProgramPath();

// `name` in the folder of the program at `program_path`, as an absolute path
// ("C:\CORVINA\SERVERS\SEND\QUAIL7PL.DLL"); empty when `program_path` is not
// absolute (a drive and its root, or \\server\share) or `name` is not a bare
// file name. Nothing that depends on the current folder or drive is ever
// made.
std::wstring LibraryInProgramFolder(std::wstring_view program_path, std::wstring_view name);

// Loads the library at the absolute `path` the way every 64-bit Windows
// knows (LOAD_WITH_ALTERED_SEARCH_PATH): for a system that refuses the safe
// search flags (Windows 7 without update KB2533623, Vista). The current
// folder is taken out of the process's search first, so that none of the
// library's own dependencies can come from there either. A relative path
// is refused: the system's behaviour is undefined for it. The module, or
// null.
void* LoadByAbsolutePath(const std::wstring& path);

}  // namespace vellumix::platform::windows

#endif  // VELLUMIX_PLATFORM_WINDOWS_LIBRARY_SEARCH_H_
