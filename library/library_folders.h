// Which files are in the library and arrival folders, as the log upkeep sees
// them during one run: each folder is listed once, and a name is then a
// lookup, so a long log is checked without a system call per entry. The
// upkeep keeps it true for what the run itself moves.
#ifndef VELLUMIX_LIBRARY_LIBRARY_FOLDERS_H_
#define VELLUMIX_LIBRARY_LIBRARY_FOLDERS_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/own_file_names.h"

namespace vellumix {

class LibraryFolders {
 public:
  // What killed runs left half made is handed to `remove_leftover` as a
  // folder is listed (a run removes it); without one it is left alone.
  using LeftoverRemoval = platform::LeftoverRemoval;
  explicit LibraryFolders(LeftoverRemoval remove_leftover = nullptr) : remove_leftover_(std::move(remove_leftover)) {}

  // Whether a file or folder has this path, with the same answer as
  // platform::Exists: case folded as the file system folds it, hidden
  // entries included.
  bool Has(std::string_view path);

  // Records what the run itself did to a path.
  void Note(std::string_view path, bool present);

 private:
  // The name keys of a folder's entries; nullopt where the folder exists
  // but cannot be listed, and each name is then asked of the system.
  using Names = std::optional<std::unordered_set<std::string>>;
  Names& Listing(std::string_view folder);

  LeftoverRemoval remove_leftover_;
  std::unordered_map<std::string, Names> folders_;  // by folded folder path
};

}  // namespace vellumix

#endif  // VELLUMIX_LIBRARY_LIBRARY_FOLDERS_H_
