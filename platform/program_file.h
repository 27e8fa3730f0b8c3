// The running program's own file, the programs beside it, and the version
// a program or library file carries: what tells an operator that the three
// files of an install came from one package.
#ifndef VELLUMIX_PLATFORM_PROGRAM_FILE_H_
#define VELLUMIX_PLATFORM_PROGRAM_FILE_H_

#include <optional>
#include <string>
#include <string_view>

namespace vellumix::platform {

// The running program's full path, as the system knows it; empty when it
// cannot be had.
std::string ProgramPath();

// The program `name` ("vellumix") in the running program's folder, named as
// the system names programs ("...\SERVERS\SEND\vellumix.exe" on Windows);
// empty when that folder is unknown.
std::string ProgramBesideThis(std::string_view name);

// The version a program or library file of Vellumix carries ("1.0.0"): on
// Windows its version resource, as Explorer shows it in the file's
// properties; on POSIX the marker it holds ("@(#)Vellumix 1.0.0", as
// what(1) reads it). nullopt when it carries none or cannot be read.
std::optional<std::string> FileVersion(std::string_view path);

// Where a program or library puts its POSIX marker; the version follows.
#define VELLUMIX_VERSION_MARKER "@(#)Vellumix "

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_PROGRAM_FILE_H_
