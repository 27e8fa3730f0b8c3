/*
 * Compares, cuts and judges paths as text, without asking the file system. PathComponents does the
 * cutting for two callers: FoldedPath, which joins the pieces into a comparison key, and
 * StaysBelowFolder, which refuses a path if one piece is a parent step or a device name.
 */
#include "platform/host_names.h"

namespace vellumix::platform {

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAsciiChar(c);
  return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The views point into the text behind `path`, so they must not outlive it.
std::vector<std::string_view> PathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsPathSeparator(path[i])) ++i;
    std::size_t end = i;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    if (end > i) components.push_back(path.substr(i, end - i));
    i = end;
  }
  return components;
}

std::string FoldedPath(std::string_view path) {
  std::vector<std::string_view> kept;
  for (std::string_view component : PathComponents(path)) {
    if (component == ".") continue;
    // A ".." cancels the component before it; with nothing before it, or only another "..", it is
    // kept, so "a/../../B" becomes "\..\b".
    if (component == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
      continue;
    }
    kept.push_back(component);
  }
  std::string key;
  key.reserve(path.size());
  for (std::string_view component : kept) {
    key += '\\';
    key += LowerAscii(component);
  }
  return key;
}

bool IsDeviceName(std::string_view component) {
  // The system ignores an extension and trailing blanks or dots.
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.remove_suffix(1);
  // "com1 .gif" is cut at its first dot to "com1 ", loses the blank, and is compared as "COM1".
  std::string name = UpperAscii(stem);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (name == device) return true;
  // COM1-COM9 and LPT1-LPT9 (also the superscript digits, bytes B9 B2 B3 in
  // the host's code page).
  if (name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT"))) {
    // Where char is signed, the byte B9 would be negative and never equal 0xB9.
    unsigned char digit = static_cast<unsigned char>(name[3]);
    return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  }
  return false;
}

bool StaysBelowFolder(std::string_view relative) {
  if (relative.empty() || IsPathSeparator(relative.front())) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // Refuses "C:x" as well as "C:\x", since the drive letter alone can lead out of the folder.
  if (relative.size() >= 2 && letter(relative[0]) && relative[1] == ':') return false;
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
  if (relative.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos) return false;
  // A device name would reach a device on the host (COM1 may be the TNC).
  for (std::string_view component : PathComponents(relative))
    if (component == ".." || IsDeviceName(component)) return false;
  return true;
}

}  // namespace vellumix::platform
