#include <dirent.h>
#include <malloc.h>
#include <pthread.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/dos_time.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace vellumix::platform {

// A system call of the table refused by a test, as the system would refuse it.
bool SystemCallRefused(SystemCall call) {
  int code = SystemCallFault(call);
  if (code == 0) return false;
  errno = code;
  return true;
}

SystemError SystemErrorOf(int code, std::string_view path) {
  std::string words = std::strerror(code);
  // Read inside a sentence of the run's reason.
  if (!words.empty() && words.front() >= 'A' && words.front() <= 'Z') words.front() = static_cast<char>(words.front() - 'A' + 'a');
  return SystemError{code, std::move(words), std::string(path)};
}

SystemError LastSystemError(std::string_view path) { return SystemErrorOf(errno, path); }

std::span<const int> NotFoundCodes() {
  static constexpr int kCodes[] = {ENOENT, ENOTDIR};
  return kCodes;
}

// What another program's hold looks like here: a file in use where the
// system forbids that (a running program's file, a busy mount point).
bool IsHeldError(int code) { return code == EBUSY || code == ETXTBSY; }

int LastErrorCode() { return errno; }
void RestoreErrorCode(int code) { errno = code; }

namespace {

using testing::Operation;

// A fault a test injects at the level of an operation, told as an I/O error.
// Inlined always, so that the programs, whose seams are empty, keep no trace
// of it even unoptimised.
[[gnu::always_inline]] inline bool Injected(Operation op, std::string_view path) {
  if (!FaultInjected(op, path)) return false;
  errno = EIO;
  return true;
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

// "mail/" and "mail" are one folder.
std::string WithoutTrailingSlash(std::string native) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

// The folders found so far, by their path as written (separators as "/"),
// each with its path on the disk and, once asked for, its identity and an
// open handle: a folder is resolved component by component once per
// process (a run), not once for every path beneath it, and the folders a
// run lists and flushes are opened once. Only folders that were found are
// kept, so a folder made later is still looked for on the disk. Removing,
// moving or making current a folder drops what was learnt.
class FoundFolders {
 public:
  FoundFolders() = default;
  FoundFolders(const FoundFolders&) = delete;
  FoundFolders& operator=(const FoundFolders&) = delete;

  const std::string* Find(const std::string& written) const {
    auto known = native_.find(written);
    return known == native_.end() ? nullptr : &known->second;
  }

  void Add(const std::string& written, const std::string& native) { native_.emplace(written, native); }

  std::optional<FolderId> IdOf(const std::string& path) {
    const std::string native = WithoutTrailingSlash(path);
    if (auto known = ids_.find(native); known != ids_.end()) return known->second;
    struct stat st;
    if (SYSTEM_CALL(stat, -1, stat(native.empty() ? "." : native.c_str(), &st)) != 0 || !S_ISDIR(st.st_mode))
      return std::nullopt;
    FolderId id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    ids_.emplace(native, id);
    return id;
  }

  // The identity where it is known already, with no call to the system.
  std::optional<FolderId> KnownIdOf(const std::string& path) const {
    auto known = ids_.find(WithoutTrailingSlash(path));
    if (known == ids_.end()) return std::nullopt;
    return known->second;
  }

  // An open handle on the folder, opened at its first use (and its
  // identity noted from it); -1, errno set, where it cannot be opened.
  int Handle(const std::string& path) {
    const std::string native = WithoutTrailingSlash(path);
    if (auto known = handles_.find(native); known != handles_.end()) return known->second.fd;
    // A test process runs many stations: the handles stay few.
    if (handles_.size() >= kMostHandles) CloseHandles();
    const int fd = SYSTEM_CALL(open, -1, open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd < 0) return -1;
    struct stat st;
    if (SYSTEM_CALL(fstat, -1, fstat(fd, &st)) != 0) {
      const int code = errno;
      close(fd);
      errno = code;
      return -1;
    }
    ids_.insert_or_assign(native, FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    handles_.emplace(native, OpenHandle{fd, false});
    return fd;
  }

  // Whether the handle on the folder was listed through before; it is now.
  bool ListedBefore(const std::string& path) {
    auto known = handles_.find(WithoutTrailingSlash(path));
    if (known == handles_.end()) return true;
    return std::exchange(known->second.listed, true);
  }

  // A file or folder at `native` moved away: the folders at or below it
  // are no longer there.
  void Moved(const std::string& native) {
    auto below = [&native](const std::string& path) {
      return path.starts_with(native) && (path.size() == native.size() || path[native.size()] == '/');
    };
    std::erase_if(native_, [&](const auto& known) { return below(known.second); });
    std::erase_if(ids_, [&](const auto& known) { return below(known.first); });
    std::erase_if(handles_, [&](const auto& known) {
      if (!below(known.first)) return false;
      close(known.second.fd);
      return true;
    });
  }

  void Forget() {
    native_.clear();
    ids_.clear();
    CloseHandles();
  }

 private:
  static constexpr std::size_t kMostHandles = 16;

  void CloseHandles() {
    for (const auto& [native, handle] : handles_) close(handle.fd);
    handles_.clear();
  }

  struct OpenHandle {
    int fd;
    bool listed;  // read from: a new listing starts by going back
  };

  std::unordered_map<std::string, std::string> native_;
  std::unordered_map<std::string, FolderId> ids_;
  std::unordered_map<std::string, OpenHandle> handles_;
};

// Never destroyed: the system closes its handles as the process ends, with
// no call for each.
FoundFolders& Found() {
  static FoundFolders& folders = *new FoundFolders;
  return folders;
}

std::optional<FolderId> FolderOf(const std::string& folder) { return Found().IdOf(folder); }

// One entry of a listing of the folder open as `folder_fd`; none for "."
// and "..". The entry type the listing gives saves a look at each file.
std::optional<FolderEntry> EntryOf(int folder_fd, const char* name, unsigned char type) {
  const std::string_view shown = name;
  if (shown == "." || shown == "..") return std::nullopt;
  FolderEntry e;
  e.name = shown;
  e.hidden = shown.front() == '.';
  if (type == DT_DIR) {
    e.is_folder = true;
  } else if (type == DT_UNKNOWN || type == DT_LNK) {
    struct stat st;
    e.is_folder = fstatat(folder_fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
  }
  return e;
}

// The entries of the folder at `native`, "." and ".." left out, in the order
// the system lists them, read through the run's handle on it; nullopt,
// errno set, where it cannot be listed. The entry type the listing gives
// saves a look at each file.
std::optional<std::vector<FolderEntry>> ListOnDisk(const std::string& native) {
  const int fd = Found().Handle(native);
  if (fd < 0) return std::nullopt;
  // A handle listed before is listed again from its start.
  const bool again = Found().ListedBefore(native);
  if (SYSTEM_CALL(opendir, -1, again ? static_cast<int>(lseek(fd, 0, SEEK_SET)) : 0) != 0) return std::nullopt;
  std::vector<FolderEntry> entries;
  alignas(struct dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t n = getdents64(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return entries;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (std::optional<FolderEntry> e = EntryOf(fd, entry->d_name, entry->d_type)) entries.push_back(std::move(*e));
    }
  }
}

// The names of each folder where a name had to be matched without regard
// to case, by folded name, each in the order the system listed them: a run
// reads such a folder once, however many names it resolves there, instead
// of once a name. Folders are known by device and node, whatever path
// reaches them; the run's own creations, moves and deletions keep the
// names current. A name as written is always asked of the disk first, and
// the names other runs make are written as this run writes them: the
// listing only serves names the operator wrote in another case.
class FoldedNameIndex {
 public:
  // The entry of `folder` whose name equals `name` but for case, if any;
  // the name itself where the listing has it as written.
  std::optional<std::string> Find(const std::string& folder, std::string_view name) {
    std::optional<FolderId> id = FolderOf(folder);
    if (!id) return std::nullopt;
    auto known = folders_.find(*id);
    if (known == folders_.end()) {
      std::optional<std::vector<FolderEntry>> entries = ListOnDisk(folder);
      if (!entries) return std::nullopt;
      known = folders_.emplace(*id, NamesOf(*entries)).first;
    }
    auto found = known->second.find(LowerAscii(name));
    if (found == known->second.end() || found->second.empty()) return std::nullopt;
    const std::vector<std::string>& same = found->second;
    if (std::find(same.begin(), same.end(), name) != same.end()) return std::string(name);
    return same.front();
  }

  // Whether `folder` holds `name` as written, by a listing the run has
  // already made: nullopt where it has none.
  std::optional<bool> Holds(const std::string& folder, std::string_view name) const {
    std::optional<FolderId> id = Found().KnownIdOf(folder);
    if (!id) return std::nullopt;
    auto known = folders_.find(*id);
    if (known == folders_.end()) return std::nullopt;
    auto same = known->second.find(LowerAscii(name));
    if (same == known->second.end()) return false;
    return std::find(same->second.begin(), same->second.end(), name) != same->second.end();
  }

  // Whether the run has listed `folder`.
  bool HasListing(const std::string& folder) const {
    std::optional<FolderId> id = Found().KnownIdOf(folder);
    return id && folders_.contains(*id);
  }

  // A listing the run made of `folder` anyway, in the order the system
  // gave it, kept for the names looked up there later.
  void Listed(const std::string& folder, const std::vector<FolderEntry>& entries) {
    std::optional<FolderId> id = FolderOf(folder);
    if (!id || folders_.contains(*id)) return;
    folders_.emplace(*id, NamesOf(entries));
  }

  void Added(const std::string& native_path) {
    Names* names = NamesAround(native_path);
    if (names == nullptr) return;
    std::string name(LastOf(native_path));
    std::vector<std::string>& same = (*names)[LowerAscii(name)];
    if (std::find(same.begin(), same.end(), name) == same.end()) same.push_back(std::move(name));
  }

  void Removed(const std::string& native_path) {
    Names* names = NamesAround(native_path);
    if (names == nullptr) return;
    std::string_view name = LastOf(native_path);
    auto same = names->find(LowerAscii(name));
    if (same == names->end()) return;
    std::erase(same->second, std::string(name));
  }

  void Forget() { folders_.clear(); }

 private:
  using Names = std::unordered_map<std::string, std::vector<std::string>>;

  static Names NamesOf(const std::vector<FolderEntry>& entries) {
    Names names;
    for (const FolderEntry& entry : entries) names[LowerAscii(entry.name)].push_back(entry.name);
    return names;
  }

  static std::string_view LastOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  }

  Names* NamesAround(const std::string& native_path) {
    if (folders_.empty()) return nullptr;
    std::size_t slash = native_path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : native_path.substr(0, slash == 0 ? 1 : slash);
    std::optional<FolderId> id = FolderOf(folder);
    if (!id) return nullptr;
    auto known = folders_.find(*id);
    return known == folders_.end() ? nullptr : &known->second;
  }

  std::map<FolderId, Names> folders_;
};

FoldedNameIndex& FoldedNames() {
  static FoldedNameIndex index;
  return index;
}

// What the disk holds changed in a way the run does not follow name by
// name: a folder moved or removed, or another folder made current.
void ForgetFolders() {
  Found().Forget();
  FoldedNames().Forget();
}

// A name the host could never open as a file: a device name in any of its
// components.
bool NamesADevice(std::string_view path) {
  for (std::string_view component : PathComponents(path))
    if (IsDeviceName(component)) return true;
  return false;
}

}  // namespace

#ifdef VELLUMIX_TEST_SEAMS
void testing::ForgetFolderListings() { ForgetFolders(); }
#endif

namespace {

// A path as the disk has it: its folders found (each once per run, then
// known), its last component still as written.
struct PathOnDisk {
  std::string folder;     // "" for the current folder
  std::string_view leaf;  // empty where the path names a folder
  bool folder_found = true;
  bool trailing_separator = false;
  std::string written;    // the path as written, up to the leaf, as FoundFolders knows it

  std::string With(std::string_view name) const {
    std::string out = Join(folder, name);
    if (trailing_separator && !out.empty() && out.back() != '/') out.push_back('/');
    return out;
  }
  std::string AsWritten() const { return With(leaf); }
};

// `name` in `folder` as written where something has that name, or else the
// entry that differs from it only in case; `found` turns false where
// neither is there, and then stays false, the rest kept as written.
std::string LookUp(const std::string& folder, std::string_view name, bool& found) {
  std::string candidate = Join(folder, name);
  if (!found || name == "." || name == "..") return candidate;
  struct stat st;
  if (SYSTEM_CALL(stat, -1, lstat(candidate.c_str(), &st)) == 0) return candidate;
  if (auto match = FoldedNames().Find(folder, name)) return Join(folder, *match);
  // Nothing below a missing folder can exist.
  found = false;
  return candidate;
}

// What the last component of a path is to Locate: a file's name (unless
// the path ends with a separator), a folder to be found as the others, or
// a folder that the call opening it looks for (unless it is known).
enum class Last { kFile, kFolder, kFolderToOpen };

std::string WrittenKey(std::string written, std::string_view component) {
  if (!written.empty() && written.back() != '/') written.push_back('/');
  written.append(component);
  return written;
}

PathOnDisk Locate(std::string_view path, Last last = Last::kFile) {
  PathOnDisk at;
  const std::vector<std::string_view> components = PathComponents(path);
  at.trailing_separator = !path.empty() && IsPathSeparator(path.back());
  if (!path.empty() && IsPathSeparator(path.front())) at.folder = "/";
  std::size_t folders = components.size();
  if (!components.empty()) {
    if (last == Last::kFolderToOpen) {
      const std::string whole = [&] {
        std::string key = at.folder;
        for (std::string_view component : components) key = WrittenKey(std::move(key), component);
        return key;
      }();
      if (const std::string* known = Found().Find(whole)) {
        at.folder = *known;
        at.written = whole;
        return at;
      }
      folders = components.size() - 1;
    } else if (last == Last::kFile && !at.trailing_separator) {
      folders = components.size() - 1;
    }
  }
  at.written = at.folder;
  for (std::size_t i = 0; i < folders; ++i) {
    at.written = WrittenKey(std::move(at.written), components[i]);
    if (at.folder_found) {
      if (const std::string* known = Found().Find(at.written)) {
        at.folder = *known;
        continue;
      }
    }
    at.folder = LookUp(at.folder, components[i], at.folder_found);
    if (at.folder_found) Found().Add(at.written, at.folder);
  }
  if (folders < components.size()) at.leaf = components.back();
  return at;
}

// Makes `attempt` on the path as the disk has it, its last component tried
// as written first: a name that exists as written costs the attempt alone.
// Only where nothing has that name is the entry that differs in case
// looked for, and tried in turn. errno tells why the last try failed.
template <typename Attempt>
bool OnDisk(std::string_view path, Attempt attempt) {
  const PathOnDisk at = Locate(path);
  if (attempt(at.AsWritten())) return true;
  if (errno != ENOENT || !at.folder_found || at.leaf.empty() || at.leaf == "." || at.leaf == "..") return false;
  const int code = errno;
  std::optional<std::string> match = FoldedNames().Find(at.folder, at.leaf);
  if (!match || *match == at.leaf) {
    errno = code;
    return false;
  }
  return attempt(at.With(*match));
}

bool IsPlainLeaf(const PathOnDisk& at) {
  return at.folder_found && !at.leaf.empty() && at.leaf != "." && at.leaf != "..";
}

// The path of a file to be made, or opened where it exists: the name as
// written, or the entry that differs from it only in case. Where the run
// has listed the folder, the listing tells of the other case, and the name
// as written is left to the call that makes the file (with O_EXCL it
// refuses that name, without it opens the file there): names in another
// case come from the operator, not from runs, which write theirs alike.
std::string NewFilePath(std::string_view path) {
  const PathOnDisk at = Locate(path);
  if (!IsPlainLeaf(at) || !FoldedNames().HasListing(at.folder)) return NativePath(path);
  std::optional<std::string> match = FoldedNames().Find(at.folder, at.leaf);
  return match ? at.With(*match) : at.AsWritten();
}

// The path of a file the run has seen in its listing of the folder under
// the name as written (one it made, most often), or else as NativePath
// finds it.
std::string ListedFilePath(std::string_view path) {
  const PathOnDisk at = Locate(path);
  if (IsPlainLeaf(at) && FoldedNames().Holds(at.folder, at.leaf).value_or(false)) return at.AsWritten();
  return NativePath(path);
}

// A folder's path as the disk has it.
std::string NativeFolder(std::string_view path) { return Locate(path, Last::kFolder).folder; }

// The run's handle on a folder it lists or flushes, and the folder's path
// on the disk: its own name is tried as written by the opening itself,
// and only where nothing has that name is the entry that differs in case
// looked for. -1, errno set, where it cannot be opened.
int OpenedFolder(std::string_view path, std::string& native) {
  const PathOnDisk at = Locate(path, Last::kFolderToOpen);
  native = at.leaf.empty() ? at.folder : Join(at.folder, at.leaf);
  int fd = Found().Handle(native);
  if (fd < 0 && errno == ENOENT && IsPlainLeaf(at)) {
    std::optional<std::string> match = FoldedNames().Find(at.folder, at.leaf);
    if (!match || *match == at.leaf) {
      errno = ENOENT;
      return -1;
    }
    native = Join(at.folder, *match);
    fd = Found().Handle(native);
  }
  if (fd >= 0 && at.folder_found && !at.leaf.empty()) Found().Add(WrittenKey(at.written, at.leaf), native);
  return fd;
}

bool StatOnDisk(std::string_view path, struct stat& st) {
  return OnDisk(path, [&](const std::string& native) { return SYSTEM_CALL(stat, -1, stat(native.c_str(), &st)) == 0; });
}

}  // namespace

std::string NativePath(std::string_view path) {
  PathOnDisk at = Locate(path);
  if (at.leaf.empty()) return at.With({});
  bool found = at.folder_found;
  std::string out = LookUp(at.folder, at.leaf, found);
  if (at.trailing_separator && !out.empty() && out.back() != '/') out.push_back('/');
  return out;
}

bool Exists(std::string_view path) {
  if (Injected(Operation::kQuery, path)) return false;
  // Never a file to the host, whatever lies under the name here.
  if (NamesADevice(path)) return false;
  struct stat st;
  return StatOnDisk(path, st);
}

bool IsFolder(std::string_view path) {
  if (Injected(Operation::kQuery, path)) return false;
  struct stat st;
  return StatOnDisk(path, st) && S_ISDIR(st.st_mode);
}

Status DeleteFile(std::string_view path) {
  if (Injected(Operation::kDelete, path)) return LastSystemError(path);
  std::string native = ListedFilePath(path);
  JournalDelete(path);
  if (!TryWhileHeld([&] { return SYSTEM_CALL(unlink, -1, unlink(native.c_str())) == 0; }))
    return LastSystemError(path);
  FoldedNames().Removed(native);
  return Status::Ok();
}

Status ReplaceFile(std::string_view from, std::string_view to) {
  if (Injected(Operation::kReplace, to)) return LastSystemError(to);
  JournalMove(from, to);
  std::string source = ListedFilePath(from);
  std::string target = ListedFilePath(to);
  if (!TryWhileHeld([&] { return SYSTEM_CALL(rename, -1, rename(source.c_str(), target.c_str())) == 0; }))
    return LastSystemError(to);
  Found().Moved(source);
  FoldedNames().Removed(source);
  FoldedNames().Added(target);
  return Status::Ok();
}

namespace {

MoveStatus Moved() { return MoveStatus{MoveResult::kMoved, {}}; }
MoveStatus TargetExists(std::string_view to) { return MoveStatus{MoveResult::kTargetExists, SystemErrorOf(EEXIST, to)}; }
MoveStatus MoveFailed(std::string_view to) { return MoveStatus{MoveResult::kFailed, LastSystemError(to)}; }

// The fallback of a no-replace move: link() refuses an existing target
// atomically; the source name then goes. Should the unlink fail, the file
// would have two names and be posted twice: the new name is taken back,
// and the move told as failed.
MoveStatus LinkThenUnlink(const std::string& source, const std::string& target, std::string_view to) {
  if (!TryWhileHeld([&] { return SYSTEM_CALL(link, -1, link(source.c_str(), target.c_str())) == 0; })) {
    if (errno == EEXIST) return TargetExists(to);
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) return MoveFailed(to);
    // File systems without hard links (FAT, some network shares).
    if (!TryWhileHeld([&] { return SYSTEM_CALL(rename, -1, rename(source.c_str(), target.c_str())) == 0; }))
      return MoveFailed(to);
    Found().Moved(source);
    FoldedNames().Removed(source);
    FoldedNames().Added(target);
    return Moved();
  }
  FoldedNames().Added(target);
  if (TryWhileHeld([&] { return SYSTEM_CALL(unlink, -1, unlink(source.c_str())) == 0; })) {
    FoldedNames().Removed(source);
    return Moved();
  }
  MoveStatus failed = MoveFailed(to);
  failed.error.path = std::string(to);
  if (SYSTEM_CALL(unlink, -1, unlink(target.c_str())) == 0) FoldedNames().Removed(target);
  return failed;
}

}  // namespace

MoveStatus MoveNoReplace(std::string_view from, std::string_view to) {
  if (Injected(Operation::kMove, to)) return MoveFailed(to);
  std::string source = ListedFilePath(from);
  // A name that differs only in case is the same name to the host.
  if (Exists(to)) return TargetExists(to);
  // The move itself refuses a name that exists as written.
  std::string target = NewFilePath(to);
  JournalMove(from, to);
#ifdef RENAME_NOREPLACE
  // One step that refuses an existing target: the file never has both
  // names, so a run cut off here never leaves a mail file to be posted twice.
  if (!OneStepMoveRefusedForTesting()) {
    if (TryWhileHeld([&] {
          return SYSTEM_CALL(renameat2, -1,
                             renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)) == 0;
        })) {
      Found().Moved(source);
      FoldedNames().Removed(source);
      FoldedNames().Added(target);
      return Moved();
    }
    if (errno == EEXIST) return TargetExists(to);
    // Only a file system without such a move takes the fallback.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return MoveFailed(to);
  }
#endif
  return LinkThenUnlink(source, target, to);
}

Status SyncFolder(std::string_view folder) {
  if (Injected(Operation::kSync, folder)) return LastSystemError(folder);
  std::string native;
  const int fd = OpenedFolder(folder, native);
  if (fd < 0) return LastSystemError(folder);
  if (!DiskFlushSkippedForTesting() && SYSTEM_CALL(fsync, -1, fsync(fd)) != 0) return LastSystemError(folder);
  JournalFolderSync(folder);
  return Status::Ok();
}

Status SetCurrentFolder(std::string_view path) {
  if (Injected(Operation::kSetCurrentFolder, path)) return LastSystemError(path);
  if (SYSTEM_CALL(chdir, -1, chdir(NativeFolder(path).c_str())) != 0) return LastSystemError(path);
  // Relative paths now lead elsewhere.
  ForgetFolders();
  return Status::Ok();
}

std::string CurrentFolder() {
  if (FaultInjected(Operation::kQuery, ".")) return {};
  std::string buffer(PATH_MAX, '\0');
  if (SYSTEM_CALL(getcwd, nullptr, getcwd(buffer.data(), buffer.size())) == nullptr) return {};
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

namespace {

// The entries of an open folder in the order the system lists them; the
// entry type the listing gives saves a look at each file.
std::vector<FolderEntry> ReadEntries(DIR* dir) {
  std::vector<FolderEntry> entries;
  while (dirent* entry = readdir(dir)) {
    if (std::optional<FolderEntry> e = EntryOf(dirfd(dir), entry->d_name, entry->d_type))
      entries.push_back(std::move(*e));
  }
  return entries;
}

void SortByName(std::vector<FolderEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
}

}  // namespace

Result<std::vector<FolderEntry>> ListFolder(std::string_view path) {
  if (Injected(Operation::kList, path)) return LastSystemError(path);
  std::string folder;
  if (OpenedFolder(path, folder) < 0) return LastSystemError(path);
  std::optional<std::vector<FolderEntry>> listed = ListOnDisk(folder);
  if (!listed) return LastSystemError(path);
  std::vector<FolderEntry>& entries = *listed;
  FoldedNames().Listed(folder, entries);
  SortByName(entries);
  return entries;
}

// Open folder ------------------------------------------------------------------

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

OpenFolder OpenFolder::Open(std::string_view path) {
  OpenFolder folder;
  folder.path_ = path;
  std::string native = NativeFolder(path);
  folder.handle_ = SYSTEM_CALL(open, -1, open(native.empty() ? "." : native.c_str(), kFolderFlags));
  return folder;
}

OpenFolder OpenFolder::Enter(std::string_view name) const {
  OpenFolder folder;
  folder.path_ = path_;
  folder.path_ += name;
  folder.path_ += '\\';
  if (handle_ == kNoHandle) return Open(folder.path_);
  std::string entry(name);
  folder.handle_ = SYSTEM_CALL(openat, -1, openat(static_cast<int>(handle_), entry.c_str(), kFolderFlags));
  return folder;
}

std::optional<FolderId> OpenFolder::Id() const {
  if (handle_ == kNoHandle) return IdentifyFolder(path_.empty() ? "." : path_);
  struct stat st;
  if (SYSTEM_CALL(fstat, -1, fstat(static_cast<int>(handle_), &st)) != 0) return std::nullopt;
  return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// As Exists does: the name as written, or else, where nothing has that
// name, the first entry the system lists that equals it but for case.
bool OpenFolder::Has(std::string_view name) {
  if (handle_ == kNoHandle) return Exists(path_ + std::string(name));
  const int fd = static_cast<int>(handle_);
  std::string written(name);
  struct stat st;
  if (fstatat(fd, written.c_str(), &st, 0) == 0) return true;
  if (fstatat(fd, written.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
  ListOnce();
  if (!entries_) return false;
  for (const FolderEntry& entry : *entries_)
    if (EqualIgnoringCase(entry.name, name)) return fstatat(fd, entry.name.c_str(), &st, 0) == 0;
  return false;
}

void OpenFolder::ListOnce() {
  if (listed_) return;
  listed_ = true;
  // The listing takes a copy of the handle: this one stays for the
  // look-ups that follow.
  {
    int copy = dup(static_cast<int>(handle_));
    DIR* dir = copy < 0 ? nullptr : SYSTEM_CALL(opendir, nullptr, fdopendir(copy));
    if (dir == nullptr) {
      if (copy >= 0) close(copy);
    } else {
      entries_ = ReadEntries(dir);
      closedir(dir);
    }
  }
}

Result<std::vector<FolderEntry>> OpenFolder::List() {
  if (handle_ == kNoHandle) return ListFolder(path_);
  if (Injected(Operation::kList, path_)) return LastSystemError(path_);
  ListOnce();
  if (!entries_) return LastSystemError(path_);
  std::vector<FolderEntry> sorted = *entries_;
  SortByName(sorted);
  return sorted;
}

std::string NameKey(std::string_view name) { return LowerAscii(name); }

std::optional<FolderId> IdentifyFolder(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return std::nullopt;
  struct stat st;
  if (!StatOnDisk(path, st)) return std::nullopt;
  return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileTime> LastWriteTime(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return std::nullopt;
  struct stat st;
  if (!StatOnDisk(path, st)) return std::nullopt;
  return FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

bool SetLastWriteTime(std::string_view path, FileTime time) {
  if (FaultInjected(Operation::kSetTime, path)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = static_cast<long>(time.nanoseconds);
  return OnDisk(path, [&](const std::string& native) {
    return SYSTEM_CALL(utimensat, -1, utimensat(AT_FDCWD, native.c_str(), times, 0)) == 0;
  });
}

std::optional<std::uint32_t> PackedLastWriteTime(std::string_view path) {
  if (FaultInjected(Operation::kQuery, path)) return std::nullopt;
  struct stat st;
  if (!StatOnDisk(path, st)) return std::nullopt;
  struct tm local;
  time_t seconds = st.st_mtim.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) return PackDosTime(WallClock{});
  return PackDosTime(WallClock{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec});
}

std::int64_t ReadClock() {
  if (auto fixed = FixedClockForTesting()) return *fixed;
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return static_cast<std::int64_t>(now);
  return static_cast<std::int64_t>(timegm(&local));
}

std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text.append(argv[i]);
  }
  return text;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

// WriteStandardText: platform/posix/console_text.cc.

// POSIX shows no boxes: a missing disk or a crash is only an error or a signal.
void QuietSystemErrors() {}

// The heap grows by a megabyte at a time, so that a short run does not ask
// the system for memory again and again.
void ReserveWorkingMemory() {
#ifdef M_TOP_PAD
  mallopt(M_TOP_PAD, 1 << 20);
#endif
}

namespace {

std::uint32_t known_process_id = 0;

}  // namespace

// Asked of the system once, and again in a child a fork makes.
std::uint32_t ProcessId() {
  if (known_process_id == 0) {
    known_process_id = static_cast<std::uint32_t>(getpid());
    static const int forgotten_in_child = pthread_atfork(nullptr, nullptr, [] { known_process_id = 0; });
    (void)forgotten_in_child;
  }
  return known_process_id;
}

// Station lock -------------------------------------------------------------------

void ReleaseLock(std::intptr_t handle) { close(static_cast<int>(handle)); }

StationLock StationLock::Acquire(std::string_view home, std::chrono::milliseconds wait) {
  StationLock lock;
  if (FaultInjected(Operation::kLock, home)) return lock;
  if (auto fixed = LockWaitForTesting()) wait = *fixed;
  std::string folder = NativeFolder(home);
  // The home folder itself carries the lock: no file is made for it, and
  // the system lets go when the holder's process ends.
  int fd = SYSTEM_CALL(open, -1, open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0) return lock;
  auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (SYSTEM_CALL(flock, -1, flock(fd, LOCK_EX | LOCK_NB)) == 0) {
      lock.handle_ = fd;
      return lock;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  close(fd);
  return lock;
}

// Shared library -------------------------------------------------------------

namespace {

// "QUAIL7PL.DLL" is known on POSIX as "libquail7pl.so".
std::string PosixLibraryName(std::string_view host_name) {
  return "lib" + LowerAscii(host_name.substr(0, host_name.find('.'))) + ".so";
}

std::string ExecutableFolder() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return std::string(PathFolder(buffer));
}

}  // namespace

void ReleaseLibrary(void* handle) { dlclose(handle); }

std::string LibraryPathBesideProgram(std::string_view host_name) {
  std::string beside = ExecutableFolder();
  return beside.empty() ? std::string() : beside + "/" + PosixLibraryName(host_name);
}

std::string MakeScratchFolder() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  pattern += "/vellumix.XXXXXX";
  if (SYSTEM_CALL(mkdtemp, nullptr, mkdtemp(pattern.data())) == nullptr) return {};
  return pattern;
}

bool RemoveFolder(std::string_view path) {
  if (SYSTEM_CALL(rmdir, -1, rmdir(NativePath(path).c_str())) != 0) return false;
  ForgetFolders();
  return true;
}

SharedLibrary SharedLibrary::Load(std::string_view host_name) {
  SharedLibrary library;
  if (FaultInjected(Operation::kLoadLibrary, host_name)) return library;
  std::string name = PosixLibraryName(host_name);
  std::string beside = ExecutableFolder();
  if (!beside.empty()) {
    std::string path = beside + "/" + name;
    if (access(path.c_str(), F_OK) == 0) {
      library.handle_ = SYSTEM_CALL(dlopen, nullptr, dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
      return library;
    }
  }
  // A bare name makes dlopen use the system's search, which does not look in
  // the current folder unless the library path names it: refuse that case.
  if (const char* search = getenv("LD_LIBRARY_PATH")) {
    std::string_view list(search);
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t end = list.find(':', start);
      if (end == std::string_view::npos) end = list.size();
      std::string_view entry = list.substr(start, end - start);
      if (entry.empty() || entry == "." || entry == "./") return library;
      start = end + 1;
    }
  }
  library.handle_ = SYSTEM_CALL(dlopen, nullptr, dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL));
  return library;
}

void* SharedLibrary::Symbol(const char* name) const {
  return handle_ == nullptr ? nullptr : dlsym(handle_, name);
}

// File -------------------------------------------------------------------------

void CloseFileHandle(std::intptr_t handle) {
  NoteClosedFile(handle);
  close(static_cast<int>(handle));
}

File File::OpenForReading(std::string_view path) {
  File file;
  file.path_ = path;
  if (Injected(Operation::kOpen, path)) {
    file.Fail();
    return file;
  }
  if (NamesADevice(path)) {
    file.error_ = RefusedByLayer(path, "names a device, not a file");
    return file;
  }
  // Non-blocking, so that a FIFO under the name cannot hold the run.
  int fd = -1;
  if (!OnDisk(path, [&](const std::string& native) {
        return TryWhileHeld([&] {
          fd = SYSTEM_CALL(open, -1, open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
          return fd >= 0;
        });
      })) {
    file.Fail();
    return file;
  }
  struct stat st;
  if (SYSTEM_CALL(fstat, -1, fstat(fd, &st)) != 0) {
    file.Fail();
    close(fd);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.error_ = RefusedByLayer(path, "not a regular file");
    close(fd);
    return file;
  }
  // O_NONBLOCK stays: it changes nothing for a regular file.
  file.handle_ = fd;
  file.size_at_open_ = static_cast<std::int64_t>(st.st_size);
  NoteOpenFile(file.handle_, path);
  return file;
}

namespace {

// A descriptor for writing a regular file, or -1 with `error` told why.
// Emptied only once it is known to be a regular file: a FIFO or a device
// under the name is left alone, and opening never blocks.
int CreateDescriptor(std::string_view path, int flags, SystemError& error) {
  if (Injected(Operation::kCreate, path)) {
    error = LastSystemError(path);
    return -1;
  }
  if (NamesADevice(path)) {
    error = RefusedByLayer(path, "names a device, not a file");
    return -1;
  }
  std::string native = (flags & O_EXCL) != 0 ? NewFilePath(path) : NativePath(path);
  int fd = -1;
  if (!TryWhileHeld([&] {
        fd = SYSTEM_CALL(open, -1,
                         open(native.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
        return fd >= 0;
      })) {
    error = LastSystemError(path);
    return -1;
  }
  FoldedNames().Added(native);
  // A file made new here is a regular file: only one that was there is
  // looked at.
  if ((flags & O_EXCL) != 0) return fd;
  struct stat st;
  if (SYSTEM_CALL(fstat, -1, fstat(fd, &st)) != 0 ||
      (S_ISREG(st.st_mode) && SYSTEM_CALL(ftruncate, -1, ftruncate(fd, 0)) != 0)) {
    error = LastSystemError(path);
    close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    error = RefusedByLayer(path, "not a regular file");
    close(fd);
    return -1;
  }
  // O_NONBLOCK stays: it changes nothing for a regular file.
  return fd;
}

}  // namespace

File File::Create(std::string_view path) {
  File file;
  file.path_ = path;
  int fd = CreateDescriptor(path, 0, file.error_);
  if (fd < 0) return file;
  file.handle_ = fd;
  NoteOpenFile(file.handle_, path);
  return file;
}

File File::CreateNew(std::string_view path) {
  File file;
  file.path_ = path;
  int fd = CreateDescriptor(path, O_EXCL, file.error_);
  if (fd < 0) return file;
  file.handle_ = fd;
  NoteOpenFile(file.handle_, path);
  return file;
}

namespace {

// A descriptor of the run's own, given back however the function that
// holds it ends.
struct HeldDescriptor {
  int fd;
  ~HeldDescriptor() { CloseFileHandle(fd); }
};

}  // namespace

std::optional<std::uint64_t> AppendWhole(std::string_view path, std::string_view bytes) {
  if (FaultInjected(Operation::kCreate, path) || NamesADevice(path)) return std::nullopt;
  std::string native = NewFilePath(path);
  int fd = open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return std::nullopt;
  FoldedNames().Added(native);
  HeldDescriptor held{fd};
  NoteOpenFile(fd, path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (FaultInjectedOnFile(Operation::kWrite, fd)) return std::nullopt;
  ssize_t n;
  do {
    n = write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  // With O_APPEND the offset is where these bytes ended.
  const off_t end = lseek(fd, 0, SEEK_CUR);
  if (end < n) return std::nullopt;
  if (static_cast<std::size_t>(n) < bytes.size()) {
    // A full disk took only part of them: the part is taken back, unless
    // another process has appended after it since.
    if (fstat(fd, &st) == 0 && st.st_size == end && ftruncate(fd, end - n) != 0) return std::nullopt;
    return std::nullopt;
  }
  JournalFileAppend(fd, static_cast<std::uint64_t>(end - n));
  return static_cast<std::uint64_t>(end);
}

std::int64_t File::Read(void* buffer, std::size_t size) {
  if (FaultInjectedOnFile(Operation::kRead, handle_)) {
    errno = EIO;
    Fail();
    return -1;
  }
  if (at_end_) return 0;
  for (;;) {
    ssize_t n = SYSTEM_CALL(read, -1, read(static_cast<int>(handle_), buffer, size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail();
    if (n > 0) offset_ += n;
    at_end_ = n >= 0 && static_cast<std::size_t>(n) < size && size_at_open_ >= 0 && offset_ >= size_at_open_;
    return n;
  }
}

bool File::Write(const void* data, std::size_t size) {
  if (FaultInjectedOnFile(Operation::kWrite, handle_)) {
    errno = EIO;
    return Fail();
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = SYSTEM_CALL(write, -1, write(static_cast<int>(handle_), p, size));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // nothing taken: the disk has no room
    if (n <= 0) return Fail();
    p += n;
    size -= static_cast<std::size_t>(n);
    offset_ += n;
  }
  JournalFileWrite(handle_);
  StartWriteBack();
  return true;
}

// A large file's data is sent to the disk while more is written, so that
// the flush that makes it whole waits for the last part alone. Nothing is
// waited for here; a small file is left to its flush.
void File::StartWriteBack() {
#ifdef SYNC_FILE_RANGE_WRITE
  constexpr std::int64_t kWriteBackStep = 1 << 20;
  if (offset_ - written_out_ < kWriteBackStep || DiskFlushSkippedForTesting()) return;
  (void)sync_file_range(static_cast<int>(handle_), written_out_, offset_ - written_out_, SYNC_FILE_RANGE_WRITE);
  written_out_ = offset_;
#endif
}

bool File::Sync() {
  if (FaultInjectedOnFile(Operation::kSync, handle_)) {
    errno = EIO;
    return Fail();
  }
  if (!DiskFlushSkippedForTesting() && SYSTEM_CALL(fsync, -1, fsync(static_cast<int>(handle_))) != 0) return Fail();
  JournalFileSync(handle_);
  return true;
}

bool File::SetLastWriteTime(FileTime time) {
  if (FaultInjectedOnFile(Operation::kSetTime, handle_)) {
    errno = EIO;
    return Fail();
  }
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = static_cast<long>(time.nanoseconds);
  if (SYSTEM_CALL(futimens, -1, futimens(static_cast<int>(handle_), times)) != 0) return Fail();
  return true;
}

bool File::SeekTo(std::int64_t offset) {
  if (SYSTEM_CALL(lseek, -1, lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET)) != offset)
    return Fail();
  offset_ = offset;
  at_end_ = false;
  return true;
}

bool File::Close() {
  if (handle_ == kNoHandle) return true;
  bool injected = FaultInjectedOnFile(Operation::kClose, handle_);
  NoteClosedFile(handle_);
  bool ok = SYSTEM_CALL(close, -1, close(static_cast<int>(handle_))) == 0;
  if (!ok) Fail();
  handle_ = kNoHandle;
  if (ok && injected) {
    errno = EIO;
    Fail();
  }
  return ok && !injected;
}

}  // namespace vellumix::platform
