// The Windows console and the pipes a console's tools read: the station's
// Windows-1252 text widened for the console's own call, or put in the
// console's code page for a pipe (what more, find and findstr read), or left
// as it is for a file (what Notepad reads). A character the station's text
// carries as a mark (platform/character_marks.h) is shown as its letter
// wherever the output can hold it.
#include "platform/character_marks.h"
#include "platform/console_text.h"
#include "platform/platform.h"
#include "platform/windows/ansi_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace vellumix::platform {
namespace {

// The station's own code page, whatever the system's: its files are
// Windows-1252, and so is every text the programs make of them.
constexpr UINT kStationCodePage = 1252;
// Older consoles refuse a single write of much more than this.
constexpr std::size_t kConsoleWriteChunk = 8192;

std::wstring FromStationText(std::string_view text) { return windows::WideFromCodePage(kStationCodePage, text); }

std::wstring WideLetter(char32_t code) {
  if (code < 0x10000) return std::wstring(1, static_cast<wchar_t>(code));
  const char32_t above = code - 0x10000;
  return {static_cast<wchar_t>(0xD800 + (above >> 10)), static_cast<wchar_t>(0xDC00 + (above & 0x3FF))};
}

// "Γ (U+0393)"
std::wstring LetterWithCode(char32_t code) {
  std::wstring shown = WideLetter(code) + L" (";
  for (char c : CodeName(code)) shown.push_back(static_cast<wchar_t>(c));
  return shown + L")";
}

// The text for the console's wide call: every showable mark as its letter.
std::wstring ForConsole(std::string_view text) {
  std::wstring wide;
  ForEachPart(
      text, [&](std::string_view plain) { wide += FromStationText(plain); },
      [&](char32_t code) {
        if (IsShowableLetter(code)) {
          wide += LetterWithCode(code);
        } else {
          for (char c : CodeName(code)) wide.push_back(static_cast<wchar_t>(c));
        }
      });
  return wide;
}

// `wide` in the code page, where it holds every character exactly; nullopt
// where one would be replaced or only approximated.
std::optional<std::string> ExactlyIn(UINT code_page, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  // UTF-8 holds everything, and the call takes neither flag nor question there.
  const bool utf8 = code_page == CP_UTF8;
  BOOL replaced = FALSE;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int length = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, utf8 ? nullptr : &replaced);
  if (length <= 0 || replaced) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// `wide` in the code page, each character it lacks as the system's nearest.
std::string NearestIn(UINT code_page, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(wide.size(), std::numeric_limits<int>::max()));
  int length = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// The text in the console's code page, for the console's tools at the
// other end of a pipe: "Mühlheim" as they show it under chcp 850.
std::string InCodePage(UINT code_page, std::string_view text) {
  std::string bytes;
  ForEachPart(
      text, [&](std::string_view plain) { bytes += NearestIn(code_page, FromStationText(plain)); },
      [&](char32_t code) {
        const std::optional<std::string> letter =
            IsShowableLetter(code) ? ExactlyIn(code_page, WideLetter(code)) : std::nullopt;
        bytes += letter ? *letter + " (" + CodeName(code) + ")" : CodeName(code);
      });
  return bytes;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool SameFolder(std::wstring a, std::wstring b) {
  for (std::wstring* path : {&a, &b}) {
    if (path->starts_with(L"\\\\?\\")) path->erase(0, 4);
    while (!path->empty() && (path->back() == L'\\' || path->back() == L'/')) path->pop_back();
  }
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// A temporary file a command prompt carries a pipe through, to be read by
// the command after the "|": Wine's cmd.exe keeps every pipe so
// (%TEMP%\CMDxxxx.tmp).
bool IsPipeKeptInAFile(HANDLE handle) {
  wchar_t name[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleW(handle, name, MAX_PATH * 2, 0);
  if (length == 0 || length >= MAX_PATH * 2) return false;
  const std::wstring path(name, length);
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return false;
  const std::wstring file = path.substr(cut + 1);
  auto equal = [](std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
  };
  if (file.size() < 8 || !equal(file.substr(0, 3), L"CMD") || !equal(file.substr(file.size() - 4), L".tmp"))
    return false;
  wchar_t temp[MAX_PATH + 1];
  DWORD temp_length = GetTempPathW(MAX_PATH + 1, temp);
  if (temp_length == 0 || temp_length > MAX_PATH) return false;
  wchar_t long_temp[MAX_PATH * 2];
  const DWORD long_length = GetLongPathNameW(temp, long_temp, MAX_PATH * 2);
  const std::wstring folder = long_length > 0 && long_length < MAX_PATH * 2 ? std::wstring(long_temp, long_length)
                                                                          : std::wstring(temp, temp_length);
  return SameFolder(path.substr(0, cut), folder);
}

// Where the console's tools read the output: a pipe, or the file a
// command prompt keeps one in.
bool IsPipe(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_PIPE || (type == FILE_TYPE_DISK && IsPipeKeptInAFile(handle));
}

// Whether a Windows program started this one (Explorer, for a
// double-click): Wine started from a terminal has none, and the terminal
// stays open after the program.
bool StartedByAWindowsProgram() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  bool parent_runs = false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && parent != 0; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == parent) parent_runs = true;
  CloseHandle(snapshot);
  return parent_runs;
}

void WriteToConsole(HANDLE handle, std::string_view text) {
  const std::wstring wide = ForConsole(text);
  for (std::size_t at = 0; at < wide.size(); at += kConsoleWriteChunk) {
    const DWORD count = static_cast<DWORD>(std::min(kConsoleWriteChunk, wide.size() - at));
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + at, count, &written, nullptr)) return;
  }
}

}  // namespace

void WriteStandardText(StandardStream stream, std::string_view text) {
  std::FILE* file = stream == StandardStream::kOutput ? stdout : stderr;
  HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (IsConsole(handle)) {
    std::fflush(file);  // anything the C library holds goes first
    WriteToConsole(handle, text);
    return;
  }
  // A pipe is read by the console's tools, in the console's code page; a
  // program started with no console has none, and gets the station's bytes.
  const UINT console_code_page = GetConsoleOutputCP();
  std::string bytes;
  if (IsPipe(handle) && console_code_page != 0 && console_code_page != kStationCodePage) {
    bytes = InCodePage(console_code_page, text);
  } else {
    bytes = WithCodesAlone(text);
  }
  // Lines end as Windows text's do, as the C library's text mode ends them.
  std::string lines;
  lines.reserve(bytes.size() + bytes.size() / 32);
  for (char c : bytes) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  bytes = std::move(lines);
  std::fflush(file);
  // Straight to the handle, as the console's call above: what the handle
  // is decides the bytes, whatever the C library was handed at start.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  for (std::size_t at = 0; at < bytes.size();) {
    DWORD written = 0;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
    if (!WriteFile(handle, bytes.data() + at, count, &written, nullptr) || written == 0) return;
    at += written;
  }
}

void WriteToStartersConsole(std::string_view text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output != nullptr && output != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(output);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || IsConsole(output)) {
      WriteStandardText(StandardStream::kOutput, text);
      return;
    }
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console != INVALID_HANDLE_VALUE) {
    // The prompt does not wait for a program without a console of its
    // own, and has written itself again already: a line of its own.
    WriteToConsole(console, "\n" + std::string(text));
    CloseHandle(console);
  }
  FreeConsole();
}

bool AloneInItsConsole() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE)) && IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) &&
         StartedByAWindowsProgram();
}

void WaitForEnter(std::string_view prompt) {
  WriteStandardText(StandardStream::kOutput, prompt);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  wchar_t typed[64];
  for (;;) {
    DWORD count = 0;
    if (!ReadConsoleW(input, typed, 64, &count, nullptr) || count == 0) return;
    if (std::wstring_view(typed, count).find_first_of(L"\r\n") != std::wstring_view::npos) return;
  }
}

}  // namespace vellumix::platform
