// The case-free path resolver of POSIX (the map of what it keeps, and who
// drops what, is at the top of case_free_paths.h).
//
// Its parts, in order:
//   FoundFolders      folders found by their path as written: path on the
//                     disk, identity, an open handle
//   Listings          a folder's entries read through the run's handle
//   FoldedNameIndex   the names of the folders where a name was matched in
//                     another case
//   Locate            a path resolved folder by folder, its last component
//                     left as written
//   The paths callers get: OnDisk, NewFilePath, ListedFilePath, NativeFolder,
//                     OpenedFolder, NativePath
//   The run's changes: NoteCreated, NoteRemoved, NoteMoved, ForgetAll
#include "platform/posix/case_free_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/platform_internal.h"
#include "platform/test_seams.h"

namespace vellumix::platform::posix {
namespace {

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

FolderId IdOf(const struct stat& st) {
  return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// FoundFolders -------------------------------------------------------------------

// The folders found so far, by their path as written (separators as "/"),
// each with its path on the disk and, once asked for, its identity and an
// open handle: a folder is resolved component by component once per
// process (a run), not once for every path beneath it, and the folders a
// run lists and flushes are opened once. Only folders that were found are
// kept, so a folder made later is still looked for on the disk.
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

  std::optional<FolderId> IdOfFolder(const std::string& path) {
    const std::string native = WithoutTrailingSlash(path);
    if (auto known = ids_.find(native); known != ids_.end()) return known->second;
    const char* at = native.empty() ? "." : native.c_str();
    struct stat st;
    if (SYSTEM_CALL(stat, native, -1, stat(at, &st)) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    ids_.emplace(native, IdOf(st));
    return IdOf(st);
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
    const char* at = native.empty() ? "." : native.c_str();
    const int fd = SYSTEM_CALL(open, native, -1, open(at, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd < 0) return -1;
    struct stat st;
    if (SYSTEM_CALL(fstat, native, -1, fstat(fd, &st)) != 0) {
      const int code = errno;
      Close(native, fd);
      errno = code;
      return -1;
    }
    ids_.insert_or_assign(native, IdOf(st));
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
      Close(known.first, known.second.fd);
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

  static void Close(const std::string& native, int fd) { (void)SYSTEM_CALL_MADE(close, native, -1, close(fd)); }

  void CloseHandles() {
    for (const auto& [native, handle] : handles_) Close(native, handle.fd);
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

std::optional<FolderId> FolderOf(const std::string& folder) { return Found().IdOfFolder(folder); }

// Listings -----------------------------------------------------------------------

// One entry of a listing of the folder open as `folder_fd`; none for "."
// and "..". The entry type the listing gives saves a look at each file.
std::optional<FolderEntry> EntryOf(int folder_fd, std::string_view folder, const char* name, unsigned char type) {
  const std::string_view shown = name;
  if (shown == "." || shown == "..") return std::nullopt;
  FolderEntry e;
  e.name = shown;
  e.hidden = shown.front() == '.';
  if (type == DT_DIR) {
    e.is_folder = true;
  } else if (type == DT_UNKNOWN || type == DT_LNK) {
    const std::string path = Join(std::string(folder), shown);
    struct stat st;
    e.is_folder = SYSTEM_CALL(fstatat, path, -1, fstatat(folder_fd, name, &st, 0)) == 0 && S_ISDIR(st.st_mode);
  }
  return e;
}

// The entries of the folder at `native` through the run's handle on it,
// read from their start; errno set where it cannot be listed.
Result<std::vector<FolderEntry>> ListOnDisk(const std::string& native) {
  const int fd = Found().Handle(native);
  if (fd < 0) return LastSystemError(native);
  // A handle listed before is listed again from its start.
  if (Found().ListedBefore(native) && SYSTEM_CALL(lseek, native, -1, lseek(fd, 0, SEEK_SET)) != 0)
    return LastSystemError(native);
  return ReadFolderEntries(fd, native);
}

// FoldedNameIndex ----------------------------------------------------------------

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
      Result<std::vector<FolderEntry>> entries = ListOnDisk(folder);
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

// Locate ---------------------------------------------------------------------------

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
  if (SYSTEM_CALL(lstat, candidate, -1, lstat(candidate.c_str(), &st)) == 0) return candidate;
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

bool IsPlainLeaf(const PathOnDisk& at) {
  return at.folder_found && !at.leaf.empty() && at.leaf != "." && at.leaf != "..";
}

}  // namespace

// The paths callers get -------------------------------------------------------------

bool OnDisk(std::string_view path, const std::function<bool(const std::string& native)>& attempt) {
  const PathOnDisk at = Locate(path);
  if (attempt(at.AsWritten())) return true;
  if (errno != ENOENT || !IsPlainLeaf(at)) return false;
  const int code = errno;
  std::optional<std::string> match = FoldedNames().Find(at.folder, at.leaf);
  if (!match || *match == at.leaf) {
    errno = code;
    return false;
  }
  return attempt(at.With(*match));
}

bool StatOnDisk(std::string_view path, struct stat& st) {
  return OnDisk(path, [&](const std::string& native) {
    return SYSTEM_CALL(stat, native, -1, stat(native.c_str(), &st)) == 0;
  });
}

// Where the run has listed the folder, the listing tells of the other case,
// and the name as written is left to the call that makes the file (with
// O_EXCL it refuses that name, without it opens the file there): names in
// another case come from the operator, not from runs, which write theirs
// alike.
std::string NewFilePath(std::string_view path) {
  const PathOnDisk at = Locate(path);
  if (!IsPlainLeaf(at) || !FoldedNames().HasListing(at.folder)) return NativePath(path);
  std::optional<std::string> match = FoldedNames().Find(at.folder, at.leaf);
  return match ? at.With(*match) : at.AsWritten();
}

std::string ListedFilePath(std::string_view path) {
  const PathOnDisk at = Locate(path);
  if (IsPlainLeaf(at) && FoldedNames().Holds(at.folder, at.leaf).value_or(false)) return at.AsWritten();
  return NativePath(path);
}

std::string NativeFolder(std::string_view path) { return Locate(path, Last::kFolder).folder; }

// The folder's own name is tried as written by the opening itself, and only
// where nothing has that name is the entry that differs in case looked for.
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

Result<std::vector<FolderEntry>> ListOpenedFolder(const std::string& native, std::string_view path) {
  Result<std::vector<FolderEntry>> entries = ListOnDisk(native);
  if (!entries) return SystemErrorOf(entries.error().code, path);
  FoldedNames().Listed(native, *entries);
  return entries;
}

Result<std::vector<FolderEntry>> ReadFolderEntries(int fd, std::string_view path) {
  std::vector<FolderEntry> entries;
  alignas(struct dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t n = SYSTEM_CALL(getdents64, path, -1, getdents64(fd, buffer, sizeof buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastSystemError(path);
    if (n == 0) return entries;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (std::optional<FolderEntry> e = EntryOf(fd, path, entry->d_name, entry->d_type))
        entries.push_back(std::move(*e));
    }
  }
}

}  // namespace vellumix::platform::posix

namespace vellumix::platform {

std::string NativePath(std::string_view path) {
  using namespace posix;
  PathOnDisk at = Locate(path);
  if (at.leaf.empty()) return at.With({});
  bool found = at.folder_found;
  std::string out = LookUp(at.folder, at.leaf, found);
  if (at.trailing_separator && !out.empty() && out.back() != '/') out.push_back('/');
  return out;
}

#ifdef VELLUMIX_TEST_SEAMS
void testing::ForgetFolderListings() { posix::ForgetAll(); }
#endif

}  // namespace vellumix::platform

namespace vellumix::platform::posix {

// The run's changes ------------------------------------------------------------------

void NoteCreated(const std::string& native) { FoldedNames().Added(native); }

void NoteRemoved(const std::string& native) { FoldedNames().Removed(native); }

void NoteMoved(const std::string& from_native, const std::string& to_native) {
  Found().Moved(from_native);
  FoldedNames().Removed(from_native);
  FoldedNames().Added(to_native);
}

void ForgetAll() {
  Found().Forget();
  FoldedNames().Forget();
}

}  // namespace vellumix::platform::posix
