/*
 * Builds names from a fixed prefix, the process id, a counter and an ending, and recognises them
 * without looking at what stands between prefix and ending. SweepFolder relies on that test to
 * part temporary files from the rest of a listing.
 */
#include "platform/own_file_names.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "platform/host_names.h"

namespace vellumix::platform {
namespace {

constexpr std::string_view kPrefix = "~vx";

std::string_view Ending(OwnFile kind) { return kind == OwnFile::kRecord ? ".rec" : ".tmp"; }

}  // namespace

std::string FreshOwnFileName(OwnFile kind) {
  static std::atomic<std::uint32_t> sequence{0};
  char number[32];
  // Process 6699 starts with "1a2b-1": the id in hex, the counter in decimal. The atomic increment
  // keeps two threads from drawing the same number.
  std::snprintf(number, sizeof number, "%" PRIx32 "-%" PRIu32, ProcessId(), ++sequence);
  std::string name(kPrefix);
  name += number;
  name += Ending(kind);
  return name;
}

bool IsOwnFileName(std::string_view name, OwnFile kind) {
  const std::string_view ending = Ending(kind);
  return name.size() > kPrefix.size() + ending.size() && name.starts_with(kPrefix) && name.ends_with(ending) &&
         LastPathElement(name).size() == name.size();
}

Result<std::vector<FolderEntry>> SweepFolder(std::string_view folder, const LeftoverRemoval& remove) {
  Result<std::vector<FolderEntry>> entries = ListFolder(folder);
  if (!entries) return entries;
  std::string prefix(folder);
  // An empty folder stays empty: a separator added to it would name the root instead of the
  // current folder.
  if (!prefix.empty() && !IsPathSeparator(prefix.back())) prefix += '\\';
  std::vector<FolderEntry> others;
  for (FolderEntry& entry : *entries) {
    if (!entry.is_folder && IsOwnFileName(entry.name, OwnFile::kTemporary)) {
      if (remove) remove(prefix + entry.name);
      continue;
    }
    others.push_back(std::move(entry));
  }
  return others;
}

}  // namespace vellumix::platform
