// The program's own file on POSIX, and the version marker a file holds.
#include "platform/program_file.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>

#include "platform/host_names.h"
#include "platform/stream.h"

namespace vellumix::platform {
namespace {

bool IsVersionCharacter(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The version after the marker that starts at `at`; empty where no digit
// follows it (the marker's own text, as a reader of it keeps it).
std::string VersionAt(std::string_view bytes, std::size_t at) {
  constexpr std::size_t kLongestVersion = 23;
  std::size_t start = at + std::strlen(VELLUMIX_VERSION_MARKER);
  std::size_t end = start;
  while (end < bytes.size() && end - start < kLongestVersion && IsVersionCharacter(bytes[end])) ++end;
  if (end == start || bytes[start] < '0' || bytes[start] > '9') return {};
  return std::string(bytes.substr(start, end - start));
}

}  // namespace

std::string ProgramPath() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

std::string ProgramBesideThis(std::string_view name) {
  const std::string program = ProgramPath();
  if (program.empty()) return {};
  return std::string(PathFolder(program)) + "/" + std::string(name);
}

std::optional<std::string> FileVersion(std::string_view path) {
  InputStream in = InputStream::Open(path, Mode::kBinary);
  if (!in.is_open()) return std::nullopt;
  // A program is a few megabytes at most: read whole, searched once.
  std::string bytes;
  std::string piece;
  while (in.ReadPiece(piece, 64 * 1024)) bytes += piece;
  if (in.Failed()) return std::nullopt;
  const std::string_view marker = VELLUMIX_VERSION_MARKER;
  for (std::size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1))
    if (std::string version = VersionAt(bytes, at); !version.empty()) return version;
  return std::nullopt;
}

}  // namespace vellumix::platform
