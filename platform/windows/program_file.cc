// The program's own file on Windows: its path, its name as the host writes
// it at the head of the command line, and the version resource a program
// or library file carries.
#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/program_file.h"
#include "platform/windows/ansi_text.h"
#include "platform/windows/library_search.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>
#include <vector>

namespace vellumix::platform {
namespace {

bool SameNameOnWindows(std::string_view a, std::string_view b) {
  return NameKey(NativePath(a)) == NameKey(NativePath(b));
}

// The file names the system knows the program by besides its long one: its
// short 8.3 name, where the volume keeps one.
std::vector<std::string> OtherProgramNames(const std::wstring& program) {
  const DWORD size = GetShortPathNameW(program.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring short_path(size, L'\0');
  const DWORD length = GetShortPathNameW(program.c_str(), short_path.data(), size);
  if (length == 0 || length >= size) return {};
  short_path.resize(length);
  return {windows::AnsiFromWide(short_path)};
}

// The fixed part of a version resource, found by its signature.
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

std::optional<std::string> VersionInResource(const void* data, DWORD size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The block starts with its header and "VS_VERSION_INFO"; the fixed part
  // follows, aligned to 32 bits.
  for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, bytes + at, sizeof info);
    if (info.dwSignature != kFixedInfoSignature) continue;
    std::string version = std::to_string(HIWORD(info.dwFileVersionMS)) + "." +
                          std::to_string(LOWORD(info.dwFileVersionMS)) + "." +
                          std::to_string(HIWORD(info.dwFileVersionLS));
    if (LOWORD(info.dwFileVersionLS) != 0) version += "." + std::to_string(LOWORD(info.dwFileVersionLS));
    return version;
  }
  return std::nullopt;
}

}  // namespace

std::string ProgramPath() { return windows::AnsiFromWide(windows::ProgramPath()); }

std::string ProgramBesideThis(std::string_view name) {
  const std::string program = ProgramPath();
  if (program.empty()) return {};
  return std::string(PathFolder(program)) + "\\" + std::string(name) + ".exe";
}

// Read as data: nothing of the file runs, and a library's own dependencies
// are not looked for.
std::optional<std::string> FileVersion(std::string_view path) {
  const std::wstring wide = windows::WideFromAnsi(NativePath(path));
  if (wide.empty()) return std::nullopt;
  HMODULE module =
      LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return std::nullopt;
  std::optional<std::string> version;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16))) {
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data != nullptr) version = VersionInResource(data, size);
  }
  FreeLibrary(module);
  return version;
}

// The text WinMain would receive, but with the program's own name found by
// the path it was started from: a host may write that path unquoted, blanks
// and all, or leave it out. The arguments the runtime split are not used:
// the host's line is cut by this program's own rule.
std::string CommandLineText(int, char**) {
  const wchar_t* text = GetCommandLineW();
  if (text == nullptr) return {};
  const std::wstring program = windows::ProgramPath();
  return std::string(TextAfterProgramName(windows::AnsiFromWide(text), windows::AnsiFromWide(program),
                                          OtherProgramNames(program), SameNameOnWindows));
}

}  // namespace vellumix::platform
