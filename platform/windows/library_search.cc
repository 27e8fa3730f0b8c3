// Where the Windows build finds the encoder library: by absolute paths
// only, so that no current folder (the TEMP work folder among them) can
// ever supply code.
#include "platform/windows/library_search.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vellumix::platform::windows {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// A file named from a drive's root ("C:\...") or on a share
// ("\\server\share\...", also the "\\?\" forms): never from the current
// folder, nor from the current folder of a drive ("C:file", "\file").
bool IsAbsoluteFilePath(std::wstring_view path) {
  if (path.size() > 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  // Past the leading pair: a server, a share, then at least a name.
  std::size_t parts = 0;
  std::size_t start = 2;
  for (std::size_t i = 2; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (i == start) return false;  // an empty part: "\\\x" or "\\server\\x"
    ++parts;
    start = i + 1;
  }
  return parts >= 3;
}

bool IsBareFileName(std::wstring_view name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring_view::npos;
}

}  // namespace

std::wstring ProgramPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring LibraryInProgramFolder(std::wstring_view program_path, std::wstring_view name) {
  if (!IsAbsoluteFilePath(program_path) || !IsBareFileName(name)) return {};
  std::size_t cut = program_path.find_last_of(L"\\/");
  std::wstring path(program_path.substr(0, cut + 1));
  path += name;
  return path;
}

void* LoadByAbsolutePath(const std::wstring& path) {
  if (!IsAbsoluteFilePath(path)) return nullptr;
  // The library's own dependencies are searched for in its folder, the
  // system's folders and then, unless taken out, the current folder.
  SetDllDirectoryW(L"");
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace vellumix::platform::windows
