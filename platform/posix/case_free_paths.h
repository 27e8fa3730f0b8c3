// Paths on POSIX as the host means them: each component matched without
// regard to the case of A-Z where it does not exist as written, so that
// "HTMLIB\logo.gif" finds "htmlib/Logo.GIF". Used by platform_posix.cc
// alone; Windows matches names itself.
//
// What it keeps, for the life of the process (one run):
//   the folders found     each folder path as written, with its path on the
//                         disk, its identity and, once listed or flushed, an
//                         open handle (case_free_paths.cc, FoundFolders);
//   the folded names      the listing of each folder where a name had to be
//                         matched in another case, by folded name
//                         (FoldedNameIndex).
// A name as written is always asked of the disk first; only a name that is
// not there as written is looked for in a listing.
//
// Who drops what: the run's own changes are told here, each kind in one
// call made right after the system call that made it:
//   NoteCreated   a file made (a create, a link): its name joins the listing
//   NoteRemoved   a name removed (an unlink): it leaves the listing
//   NoteMoved     a rename: the folders at or below the old name are
//                 forgotten, the name moves from one listing to the other
//   ForgetAll     a folder removed, another folder made current, or the disk
//                 changed behind the run's back (a test): all is forgotten
#ifndef VELLUMIX_PLATFORM_POSIX_CASE_FREE_PATHS_H_
#define VELLUMIX_PLATFORM_POSIX_CASE_FREE_PATHS_H_

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vellumix::platform::posix {

// Makes `attempt` on the path as the disk has it, its last component tried
// as written first: a name that exists as written costs the attempt alone.
// Only where nothing has that name (ENOENT) is the entry that differs in
// case looked for, and tried in turn. errno tells why the last try failed.
bool OnDisk(std::string_view path, const std::function<bool(const std::string& native)>& attempt);
// stat() of the path, found as OnDisk finds it.
bool StatOnDisk(std::string_view path, struct stat& st);

// The path of a file to be made, or opened where it exists: the name as
// written, or the entry that differs from it only in case where the run has
// listed the folder.
std::string NewFilePath(std::string_view path);
// The path of a file the run has seen in its listing of the folder under
// the name as written (one it made, most often), or else as NativePath
// finds it.
std::string ListedFilePath(std::string_view path);
// A folder's path as the disk has it ("" for the current folder).
std::string NativeFolder(std::string_view path);

// The run's handle on a folder it lists or flushes, kept open for the run,
// and the folder's path on the disk; -1, errno set, where it cannot be
// opened. Not the caller's to close.
int OpenedFolder(std::string_view path, std::string& native);
// The entries of the folder at `native` (as OpenedFolder gives it), through
// the run's handle, in the order the system lists them; the listing is kept
// for the names looked up there later.
Result<std::vector<FolderEntry>> ListOpenedFolder(const std::string& native, std::string_view path);

// The entries of the folder open as `fd` from where its reading stands,
// "." and ".." left out, in the order the system lists them.
Result<std::vector<FolderEntry>> ReadFolderEntries(int fd, std::string_view path);

void NoteCreated(const std::string& native);
void NoteRemoved(const std::string& native);
void NoteMoved(const std::string& from_native, const std::string& to_native);
void ForgetAll();

}  // namespace vellumix::platform::posix

#endif  // VELLUMIX_PLATFORM_POSIX_CASE_FREE_PATHS_H_
