// Every name Vellumix gives a file of its own, made and recognised here, and
// the one sweep of what a killed run left. Two kinds, told apart by their
// ending so that a sweep can pass records over:
//   ~vxPID-N.tmp  a file being written, real only once moved to another
//                 name; one still standing when no run is at work is a
//                 leftover of a killed run
//   ~vxPID-N.rec  a record of work a cut-off run had committed to, which
//                 the next run finishes (station/roll_forward.h)
// No name the host or the operator gives a file starts with "~vx".
#ifndef VELLUMIX_PLATFORM_OWN_FILE_NAMES_H_
#define VELLUMIX_PLATFORM_OWN_FILE_NAMES_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vellumix::platform {

enum class OwnFile { kTemporary, kRecord };

// A name of the kind that no other file of this run, nor of a run alive
// beside it, takes; a killed run of the same process id may have left it,
// so the caller tries another when it is taken.
std::string FreshOwnFileName(OwnFile kind);

// Whether a name (the last element of a path, no separator in it) is of
// the kind's pattern.
bool IsOwnFileName(std::string_view name, OwnFile kind);

// Lists `folder` (with or without its separator at the end), hands the
// path of every temporary file in it to `remove` (a run deletes them, a
// review passes none and leaves them), and gives the other entries: the
// folder as a run sees it. The system's words where it cannot be listed.
using LeftoverRemoval = std::function<void(const std::string& path)>;
Result<std::vector<FolderEntry>> SweepFolder(std::string_view folder, const LeftoverRemoval& remove);

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_OWN_FILE_NAMES_H_
