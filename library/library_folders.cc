#include "library/library_folders.h"

#include "platform/own_file_names.h"
#include "platform/platform.h"

namespace vellumix {
namespace {

// A last element the listing cannot answer for: the folder itself, its
// parent, or nothing.
bool IsPlainName(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

LibraryFolders::Names& LibraryFolders::Listing(std::string_view folder) {
  std::string key = platform::FoldedPath(folder);
  auto found = folders_.find(key);
  if (found != folders_.end()) return found->second;
  Names names;
  // What a killed run left half made is no library file.
  if (auto entries = platform::SweepFolder(folder, remove_leftover_)) {
    names.emplace();
    for (const platform::FolderEntry& entry : *entries) names->insert(platform::NameKey(entry.name));
  } else if (!platform::IsFolder(folder)) {
    names.emplace();  // no folder, no files
  }
  return folders_.emplace(std::move(key), std::move(names)).first->second;
}

bool LibraryFolders::Has(std::string_view path) {
  std::string_view name = platform::LastPathElement(path);
  if (!IsPlainName(name) || platform::IsDeviceName(name) || name.size() == path.size()) return platform::Exists(path);
  Names& names = Listing(platform::PathFolder(path));
  if (!names) return platform::Exists(path);
  return names->contains(platform::NameKey(name));
}

void LibraryFolders::Note(std::string_view path, bool present) {
  std::string_view name = platform::LastPathElement(path);
  if (!IsPlainName(name) || name.size() == path.size()) return;
  Names& names = Listing(platform::PathFolder(path));
  if (!names) return;
  if (present) {
    names->insert(platform::NameKey(name));
  } else {
    names->erase(platform::NameKey(name));
  }
}

}  // namespace vellumix
