// How the host names files, alike on every platform: either slash separates
// the components of a path, and names match without regard to the case of
// A-Z. Pure text rules; the platform resolves paths with them, and so does
// every caller that compares or cuts a path.
#ifndef VELLUMIX_PLATFORM_HOST_NAMES_H_
#define VELLUMIX_PLATFORM_HOST_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

namespace vellumix::platform {

constexpr bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Case changes touch A-Z and a-z only, as the host's do.
constexpr char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAsciiChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The components between separators, empty ones (doubled or trailing
// separators) left out; "." and ".." are kept as written.
std::vector<std::string_view> PathComponents(std::string_view path);

// The text after the last separator, or the whole path when it has none.
constexpr std::string_view LastPathElement(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// A path read from the current folder: not empty, and starting at neither
// a root ("\\radio") nor a drive ("C:").
constexpr bool IsRelativePath(std::string_view path) {
  return !path.empty() && !IsPathSeparator(path.front()) && !(path.size() > 1 && path[1] == ':');
}

// The path without the separators at its end: "TEMP\\" names a folder, and
// a file of that name is found only as "TEMP".
constexpr std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.remove_suffix(1);
  return path;
}

// The path up to its last separator (not included); empty when it has none.
constexpr std::string_view PathFolder(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

// One spelling for all the spellings of a path that name the same file to
// the host: case and separators folded, "." and ".." resolved in the text.
std::string FoldedPath(std::string_view path);

// A name the host's system keeps for a device (CON, NUL, COM1, LPT1 ...),
// also with an extension ("COM1.GIF"): opening it would reach the device.
bool IsDeviceName(std::string_view component);

// Whether a relative path, taken from a file, stays below the folder it is
// joined to and names a file there: not empty, no root or drive, no ".."
// component ("/" and "\" both separate), no device name (CON, COM1.GIF),
// nothing that cannot be part of a file name or a line (a line feed or a
// NUL byte).
bool StaysBelowFolder(std::string_view relative);

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_HOST_NAMES_H_
