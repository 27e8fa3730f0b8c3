/*
 * Converts text between a Windows code page and UTF-16, measuring with a first API call and
 * filling a string of exactly that size with a second. Empty input and a failed measurement both
 * give an empty string.
 */
#include "platform/windows/ansi_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <limits>

namespace vellumix::platform::windows {

std::wstring WideFromCodePage(unsigned code_page, std::string_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
  // With an explicit size instead of -1 no terminator is counted, so `length` is exactly the
  // characters `wide` needs.
  int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::wstring WideFromAnsi(std::string_view text) { return WideFromCodePage(CP_ACP, text); }

// `*lossy`, where asked for, ends true when the system's default character stood in for one the
// ANSI code page lacks.
std::string AnsiFromWide(std::wstring_view text, bool* lossy) {
  if (lossy != nullptr) *lossy = false;
  if (text.empty()) return {};
  int size = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
  BOOL used_default = FALSE;
  BOOL* used = lossy != nullptr ? &used_default : nullptr;
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, used);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, used);
  if (lossy != nullptr) *lossy = used_default != FALSE;
  return narrow;
}

}  // namespace vellumix::platform::windows
