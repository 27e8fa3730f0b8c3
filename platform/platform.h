// The one place that knows which operating system runs the program.
//
// Paths come in the host's form ("D:\RADIO\mail\send\1a.srv") or in the
// POSIX form; both separators are accepted everywhere, and every component is
// matched without regard to the case of A-Z, so "HTMLIB\logo.gif" finds
// "htmlib/Logo.GIF". A file that is created gets the name as written, inside
// the folders that were found.
#ifndef VELLUMIX_PLATFORM_PLATFORM_H_
#define VELLUMIX_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumix::platform {

// The path as the operating system wants it, each component resolved
// without regard to case where it does not exist as written.
std::string NativePath(std::string_view path);

bool Exists(std::string_view path);
bool IsFolder(std::string_view path);
bool DeleteFile(std::string_view path);

// Moves `from` over `to` in one step: either `to` is the old file or the new
// one, never missing (a replacing move on Windows, rename on POSIX).
bool ReplaceFile(std::string_view from, std::string_view to);

enum class MoveResult { kMoved, kTargetExists, kFailed };
// Moves `from` to `to` only if no file of that name exists; never overwrites.
MoveResult MoveNoReplace(std::string_view from, std::string_view to);

bool SetCurrentFolder(std::string_view path);
std::string CurrentFolder();

struct FolderEntry {
  std::string name;
  bool is_folder = false;
};
// The entries of a folder, hidden ones left out, in name order; nullopt
// when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> ListFolder(std::string_view path);

// Identifies a folder independently of the path that reaches it, so that
// a walk can tell a folder it has seen through a link.
struct FolderId {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  auto operator<=>(const FolderId&) const = default;
};
std::optional<FolderId> IdentifyFolder(std::string_view path);

// A last-write time at the precision the file system keeps.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};
std::optional<FileTime> LastWriteTime(std::string_view path);
bool SetLastWriteTime(std::string_view path, FileTime time);

// The last-write time as local wall-clock time in the packed DOS form: the
// date word (year-1980, month, day) in the upper 16 bits, the time word
// (hours, minutes, seconds/2) in the lower. Times before 1980 give 1 Jan 1980.
std::optional<std::uint32_t> PackedLastWriteTime(std::string_view path);

// The station's local wall-clock time counted as seconds since 1970 as if
// it were GMT.
std::int64_t ReadClock();

// The command-line text after the program's own name.
std::string CommandLineText(int argc, char** argv);

// Tells concurrent runs' temporary files apart.
std::uint32_t ProcessId();

// Code loaded by the host's library name ("QUAIL7PL.DLL"): from the folder of
// the running program first, then the system's own search, never from the
// current folder.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  static SharedLibrary Load(std::string_view host_name);
  bool loaded() const { return handle_ != nullptr; }
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

// A file opened at the level of the operating system; closes itself.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File OpenForReading(std::string_view path);
  // Creates the file, or empties one that exists.
  static File Create(std::string_view path);

  bool is_open() const { return handle_ != kNoHandle; }
  // Bytes read, 0 at the end, -1 on an error.
  std::int64_t Read(void* buffer, std::size_t size);
  bool Write(const void* data, std::size_t size);
  bool Rewind();
  // False when the data could not be put safely on the disk.
  bool Close();

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;
  std::string path_;  // for fault injection only
};

// Test seams. The program itself never sets them.
namespace testing {

// When set, ReadClock returns this value in place of the real clock.
void SetClock(std::optional<std::int64_t> seconds);

enum class Operation { kOpen, kCreate, kRead, kWrite, kClose, kReplace, kMove, kDelete };
// Called before each file operation; returning true makes that operation
// fail as if the operating system had refused it.
using FaultHook = std::function<bool(Operation, std::string_view path)>;
void SetFaultHook(FaultHook hook);

}  // namespace testing

// Used by the implementations: true when a test asks this operation to fail.
bool FaultInjected(testing::Operation op, std::string_view path);

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_PLATFORM_H_
