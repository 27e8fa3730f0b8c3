// The one place that knows which operating system runs the program.
//
// Paths come in the host's form ("D:\RADIO\mail\send\1a.srv") or in the
// POSIX form; both separators are accepted everywhere, and every component is
// matched without regard to the case of A-Z, so "HTMLIB\logo.gif" finds
// "htmlib/Logo.GIF". A file that is created gets the name as written, inside
// the folders that were found.
#ifndef VELLUMIX_PLATFORM_PLATFORM_H_
#define VELLUMIX_PLATFORM_PLATFORM_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_names.h"
#include "platform/owned_handle.h"
#include "platform/system_error.h"

namespace vellumix::platform {

// The path as the operating system wants it, each component resolved
// without regard to case where it does not exist as written.
std::string NativePath(std::string_view path);

// Whether anything (a file or a folder) has this name.
bool Exists(std::string_view path);
bool IsFolder(std::string_view path);

// The calls that open, replace, move or delete a file try again, with a
// growing pause, while another program holds it (a virus scanner, an
// indexer, a backup or sync client): a hold of about a second costs nothing
// but the wait, a longer one fails within a few seconds. A refusal carries
// the system's words and the path.
Status DeleteFile(std::string_view path);

// Moves `from` over `to` in one step: either `to` is the old file or the new
// one, never missing (a replacing move on Windows, rename on POSIX).
Status ReplaceFile(std::string_view from, std::string_view to);

enum class MoveResult { kMoved, kTargetExists, kFailed };
// A move's result, and the system's words where it failed or found the
// name taken; read as the MoveResult it carries.
struct MoveStatus {
  MoveResult result = MoveResult::kFailed;
  SystemError error;  // where it was not moved
  operator MoveResult() const { return result; }  // NOLINT: read as the result
  // A failure as every other call tells one: a taken name is a failure too.
  Status status() const { return result == MoveResult::kMoved ? Status::Ok() : Status(error); }
};
// Moves `from` to `to` only if no file of that name exists; never overwrites.
MoveStatus MoveNoReplace(std::string_view from, std::string_view to);

// Whether the folder takes a new file, as far as the system tells without
// making one: on POSIX the user's write and search permission; on Windows
// that it is a folder (its access lists are not read). Changes nothing.
Status MayCreateIn(std::string_view folder);

// Whether a file made beside `path` may be put in place there, as a
// replacing move would find it; changes nothing. The folder must take a new
// file, and what stands at `path`, if anything, must be a file the user may
// write that no other program holds past the wait. A read-only file is
// refused on both systems, as Windows refuses to replace one: the
// operator's mark means "leave it as it is". A refusal carries the code the
// move would meet (EACCES, EROFS, EISDIR; ERROR_ACCESS_DENIED,
// ERROR_SHARING_VIOLATION) and the system's words.
Status MayPutInPlace(std::string_view path);

// Gives the file at `to` the permissions of the file at `from`, where there
// is one: the POSIX mode; on Windows the hidden, system and not-indexed
// attributes (the archive mark is set, as on any changed file).
Status CopyPermissions(std::string_view from, std::string_view to);

// Puts the names in `folder` (a move or a deletion there) on the disk, so
// that they outlast a power cut. A no-op where the system does it itself.
Status SyncFolder(std::string_view folder);

Status SetCurrentFolder(std::string_view path);
Result<std::string> CurrentFolder();

// What making a file in `folder` would meet, asked without making one: a
// folder that is not there, no folder, or one that refuses new files, with
// the code (and so the words) the making itself would get.
Status ProbeCreateIn(std::string_view folder);

// Makes a folder current and goes back to the one before when it goes out
// of scope, so that a relative home folder keeps naming the same folders.
class CurrentFolderChange {
 public:
  explicit CurrentFolderChange(std::string_view folder);
  ~CurrentFolderChange();
  CurrentFolderChange(const CurrentFolderChange&) = delete;
  CurrentFolderChange& operator=(const CurrentFolderChange&) = delete;
  bool changed() const { return change_.ok(); }
  // Whether it was made current, and why not.
  const Status& status() const { return change_; }
  const SystemError& error() const { return change_.error(); }

 private:
  std::string previous_;
  Status change_;
};

struct FolderEntry {
  std::string name;
  bool is_folder = false;
  // Hidden by the system's rule: a leading "." on POSIX, the hidden or
  // system attribute on Windows. Listings keep them; walks may skip them.
  bool hidden = false;
};
// The entries of a folder in name order, without "." and ".."; none, with
// the system's words, when the folder cannot be listed.
Result<std::vector<FolderEntry>> ListFolder(std::string_view path);

// The key under which the file system matches a name: two names with the
// same key name one file (A-Z folded on POSIX, the system's own case rule on
// Windows).
std::string NameKey(std::string_view name);

// Identifies a folder independently of the path that reaches it, so that
// a walk can tell a folder it has seen through a link.
struct FolderId {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  auto operator<=>(const FolderId&) const = default;
};
Result<FolderId> IdentifyFolder(std::string_view path);

// A folder held open while a walk looks into it: its entries are read once,
// and names in it are looked up relative to it rather than through the
// whole path. Answers as the path-based calls on `path` would; where the
// folder cannot be opened it asks them.
class OpenFolder {
 public:
  // `path` ends with a separator, or is empty for the current folder.
  static OpenFolder Open(std::string_view path);
  // The subfolder `name` (an entry of this folder), with the path
  // path + name + "\\".
  OpenFolder Enter(std::string_view name) const;

  // IdentifyFolder, Exists(path + name) and ListFolder of the path.
  Result<FolderId> Id() const;
  bool Has(std::string_view name);
  Result<std::vector<FolderEntry>> List();

 private:
  // The entries as the system listed them through the handle, read at
  // most once.
  const Result<std::vector<FolderEntry>>& ListOnce();

  OwnedHandle<HandleKind::kFolder> handle_;  // none on Windows, or where it cannot be opened
  std::string path_;
  std::optional<Result<std::vector<FolderEntry>>> entries_;
};

// A last-write time at the precision the file system keeps.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};
Result<FileTime> LastWriteTime(std::string_view path);
Status SetLastWriteTime(std::string_view path, FileTime time);

// The last-write time as local wall-clock time in the packed DOS form
// (platform/dos_time.h).
Result<std::uint32_t> PackedLastWriteTime(std::string_view path);

// The station's local wall-clock time counted as seconds since 1970 as if
// it were GMT.
std::int64_t ReadClock();

// The command-line text after the program's own name.
std::string CommandLineText(int argc, char** argv);

// The arguments after the program's own name, for a program that takes
// several: on POSIX as they stand, on Windows the command-line text split
// by SplitArguments (platform/command_line.h).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Writes the station's Windows-1252 text to the standard output or error.
// A Windows console gets it through the console's wide-character call, so
// that its letters show whatever the console's code page; a file, a pipe,
// and every output on POSIX get the bytes as they stand.
enum class StandardStream { kOutput, kError };
void WriteStandardText(StandardStream stream, std::string_view text);

// Called first by each program: the system must never stop a run to show a
// box (a drive with no disk, a file that cannot be opened, a crash) on a
// station that nobody watches; what cannot be read is simply not there. A
// no-op on POSIX, which shows none.
void QuietSystemErrors();

// Called next by a program that runs briefly and often (the run): memory
// is taken from the system in few large steps. A no-op on Windows.
void ReserveWorkingMemory();

// Tells concurrent runs' temporary files apart.
std::uint32_t ProcessId();

// Code loaded by the host's library name ("QUAIL7PL.DLL"): from the folder of
// the running program first, then the system's own search, never from the
// current folder. A Windows too old for the safe search flags gets the file
// beside the program by its absolute path, and nothing else.
//
// A library that does not load is told in the system's words (dlerror,
// or FormatMessageW for the load's error: "invalid ELF header", "%1 is not
// a valid Win32 application"), with the file it tried.
class SharedLibrary {
 public:
  static Result<SharedLibrary> Load(std::string_view host_name);
  // The address the library exports under `name`.
  Result<void*> Symbol(const char* name) const;
  // The file it was loaded from, or the host name where the system's search
  // found it.
  const std::string& path() const { return path_; }

 private:
  OwnedHandle<HandleKind::kLibrary> handle_;
  std::string path_;
};

// The file SharedLibrary::Load tries first for a host library name: the one
// beside the running program. Empty when the program's folder is unknown.
std::string LibraryPathBesideProgram(std::string_view host_name);

// A new, empty folder of this process's own in the system's temporary
// folder (never in a station). RemoveFolder removes an empty folder.
Result<std::string> MakeScratchFolder();
Status RemoveFolder(std::string_view path);

// One run at a time in a station: held while the run works, let go by the
// system when the process ends, however it ends. Leaves nothing in the
// station (a lock on the home folder itself on POSIX, a named mutex on
// Windows).
class StationLock {
 public:
  // Waits at most `wait` for the station at `home` (empty: the current
  // folder). Where another run keeps it that long, the refusal is
  // HeldByAnotherRun; any other is the system's, in its words.
  static Result<StationLock> Acquire(std::string_view home, std::chrono::milliseconds wait);
  static bool HeldByAnotherRun(const SystemError& error);

 private:
  OwnedHandle<HandleKind::kLock> handle_;
};

// Adds `bytes` at the end of the file, which is created where missing, in a
// single write: processes appending to one file at once never split each
// other's bytes. The file's size just after them; a refusal, with none of
// them left in the file, when they could not all be written. Not flushed.
Result<std::uint64_t> AppendWhole(std::string_view path, std::string_view bytes);

// A file opened at the level of the operating system; closes itself.
class File {
 public:
  // Regular files only: a folder, a FIFO or a device under the name, or a
  // device name such as CON or COM1.GIF, is treated as missing, and opening
  // never blocks.
  static File OpenForReading(std::string_view path);
  // Creates the file, or empties one that exists.
  static File Create(std::string_view path);
  // Creates the file only if no file of that name exists.
  static File CreateNew(std::string_view path);

  bool is_open() const { return handle_.held(); }
  // Why the file could not be opened, or why its last call failed.
  const SystemError& error() const { return error_; }
  // Bytes read, 0 at the end, -1 on an error.
  std::int64_t Read(void* buffer, std::size_t size);
  Status Write(const void* data, std::size_t size);
  // Puts what was written on the disk; a refusal when it cannot be made sure.
  Status Sync();
  // Sets the last-write time through the open file, which later closing
  // leaves as it is.
  Status SetLastWriteTime(FileTime time);
  // Reading goes on at byte `offset` of the file.
  Status SeekTo(std::int64_t offset);
  Status Rewind() { return SeekTo(0); }
  Status Close();

  // How a file is opened (the system's side of the three openings above).
  enum class Opening { kRead, kCreate, kCreateNew };

 private:
  static File Opened(std::string_view path, Opening how);
  // Keeps the system's words for the call that just failed, and returns them.
  Status Fail();
  Status Refuse(SystemError error);

  OwnedHandle<HandleKind::kFile> handle_;
  std::string path_;  // as the caller named it, for the words of a failure
  SystemError error_;
  // Where the system tells a file's size on opening it: a read that comes
  // short at that size has met the end, and the next is answered without
  // asking again.
  std::int64_t size_at_open_ = -1;
  std::int64_t offset_ = 0;  // bytes read, or written
  bool at_end_ = false;
  // Where the system was last told to start writing the file's data out.
  std::int64_t written_out_ = 0;
};

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_PLATFORM_H_
