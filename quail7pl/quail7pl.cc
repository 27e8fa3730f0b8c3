// Do7plus: the file-system side of the encoder. Everything the format decides
// lives in sevenplus_code; this file reads the input, finds its time and puts
// the output in place.
#include "quail7pl.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <ctime>
#endif

#include "platform/dos_time.h"
#include "platform/host_names.h"
#include "sevenplus_code.h"

namespace quail7pl {
namespace {

#ifdef QUAIL7PL_VERSION
// The version vellumix-check compares with its own, read from the file
// (on Windows from the version resource as well).
[[gnu::used]] constexpr char kVersionMarker[] = "@(#)Vellumix " QUAIL7PL_VERSION;
#endif

// Reads the whole file, but stops one byte past what one part holds so a huge
// file costs no memory; the encoder refuses such a file, and an empty one.
bool ReadSourceFile(const std::string& name, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return false;
  bytes.clear();
  unsigned char chunk[4096];
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMaxFileSize) break;
    if (got < sizeof chunk) { ok = !std::ferror(file); break; }
  }
  std::fclose(file);
  return ok;
}

// The file's last-write time as local wall-clock time in packed DOS form.
bool ReadDosTime(const std::string& name, std::uint32_t& dos_time) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return false;
  SYSTEMTIME universal;
  SYSTEMTIME local;
  // The zone's rule for that date, as the file's own wall-clock time.
  if (!FileTimeToSystemTime(&data.ftLastWriteTime, &universal) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return false;
  dos_time = vellumix::platform::PackDosTime(
      {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond});
  return true;
#else
  struct stat info;
  if (stat(name.c_str(), &info) != 0) return false;
  std::tm local{};
  if (!localtime_r(&info.st_mtime, &local)) return false;
  dos_time = PackDosTime(local);
  return true;
#endif
}

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
  // rename() on Windows refuses an existing target; an earlier run may have
  // left one.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// Writes the lines, each ended by CR LF, under a temporary name and renames it
// into place, so a reader never sees half an encoding.
bool WriteEncodedFile(const std::string& path, const std::vector<std::string>& lines) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = true;
  for (const std::string& line : lines) {
    ok = ok && std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
         std::fwrite("\r\n", 1, 2, file) == 2;
  }
  ok = (std::fclose(file) == 0) && ok;
  ok = ok && ReplaceFile(temporary, path);
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

int EncodeFile(const std::string& name) {
  // The output lands beside the input; the format's names use the bare name.
  const std::string_view base = vellumix::platform::LastPathElement(name);
  const std::size_t base_at = name.size() - base.size();
  if (base.empty()) return -1;

  std::vector<unsigned char> bytes;
  std::uint32_t dos_time = 0;
  if (!ReadSourceFile(name, bytes) || !ReadDosTime(name, dos_time)) return -1;
  const std::vector<std::string> lines = EncodeSevenPlus(bytes, base, dos_time);
  if (lines.empty()) return -1;
  const std::string path = name.substr(0, base_at) + EncodedFileName(base);
  return WriteEncodedFile(path, lines) ? 0 : -1;
}

}  // namespace
}  // namespace quail7pl

extern "C" QUAIL7PL_EXPORT int Do7plus(const char* name) {
  if (!name) return -1;
  // No exception may cross into a C caller.
  try {
    return quail7pl::EncodeFile(name);
  } catch (...) {
    return -1;
  }
}
