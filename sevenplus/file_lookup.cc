#include "sevenplus/file_lookup.h"

#include "platform/host_names.h"
#include "platform/stream.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

std::string_view DropLeadingSpaces(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

void TakeFoundFile(FileSearch& search, std::string path) {
  search.found_path = std::move(path);
  search.found = true;
}

// Each folder is opened once: its subfolders are opened relative to it,
// and the file is looked for in the one listing the folder gets.
void WalkFolder(FileSearch& search, std::string_view name, platform::OpenFolder& folder) {
  if (search.found) return;
  // Through a link a folder can be reached again, even from inside itself.
  if (std::optional<platform::FolderId> id = folder.Id()) {
    if (!search.entered.insert(*id).second) return;
  }
  if (search.search_path.size() > kSearchPathLimit)
    EndRun(Outcome::kAnnouncementFailed, EndCause::kPathTooLong,
           search.search_path.substr(0, kSearchPathLimit) + "...",
           " " + std::to_string(kSearchPathLimit) + " characters: the search ends there, and nothing is announced");

  const std::size_t folder_length = search.search_path.size();
  if (folder.Has(name)) {
    TakeFoundFile(search, search.search_path + std::string(name));
    return;
  }
  std::optional<std::vector<platform::FolderEntry>> entries = folder.List();
  if (!entries) return;
  for (const platform::FolderEntry& entry : *entries) {
    if (search.found) break;
    if (!entry.is_folder || entry.name.starts_with('.')) continue;
    search.search_path += entry.name;
    search.search_path += '\\';
    platform::OpenFolder subfolder = folder.Enter(entry.name);
    WalkFolder(search, name, subfolder);
    search.search_path.resize(folder_length);
  }
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos;
}

void FindPublishedFile(const Station& station, FileSearch& search, std::string_view name) {
  search.found = false;
  // The name comes from the message: one that could leave the folders it
  // is looked for in is found nowhere.
  if (!IsPlainFileName(name)) return;
  for (const std::string& library : AnnouncedLibraryFolders(station)) {
    std::string path = library + std::string(name);
    if (platform::Exists(path)) {
      TakeFoundFile(search, std::move(path));
      return;
    }
  }
  search.search_path = search.public_dir;
  WalkPublicTree(search, name);
}

void WalkPublicTree(FileSearch& search, std::string_view name) {
  platform::OpenFolder folder = platform::OpenFolder::Open(search.search_path);
  WalkFolder(search, name, folder);
}

std::int32_t FileTimeValue(std::uint32_t packed) {
  const std::uint32_t seconds_field = packed & 0x1Fu;
  const std::uint32_t minutes = (packed >> 5) & 0x3Fu;
  const std::uint32_t hours = (packed >> 11) & 0x1Fu;
  const std::uint32_t month = (packed >> 21) & 0x0Fu;
  const std::uint32_t years = (packed >> 25) & 0x7Fu;
  // Unsigned, so that a sum past 2^31 wraps as the host's 32-bit sum does.
  const std::uint32_t value = 2u * seconds_field + 60u * minutes + 3600u * hours + 2629440u * month +
                              31553280u * years + 315532800u;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ReadFileTime(const std::string& path) {
  {
    platform::File file = platform::File::OpenForReading(path);
    if (!file.is_open()) return std::nullopt;
  }
  std::optional<std::uint32_t> packed = platform::PackedLastWriteTime(path);
  if (!packed) return std::nullopt;
  return FileTimeValue(*packed);
}

std::optional<std::string> ListedDescription(std::string_view piece, std::string_view name) {
  // The first word is the listed name, the rest of the line its description.
  std::string_view line = UpToNul(piece);
  std::vector<std::string_view> first = Words(line, 1);
  if (first.empty() || platform::UpperAscii(first.front()) != name) return std::nullopt;
  std::string_view rest = line.substr(static_cast<std::size_t>(first.front().data() + first.front().size() - line.data()));
  rest = rest.substr(0, rest.find('\n'));
  return std::string(DropLeadingSpaces(rest));
}

FileListing ReadFileDescription(const FileSearch& search, PublishedFile& file) {
  const std::string& found = search.found_path;
  FileListing listing;
  std::string folder;
  if (platform::LastPathElement(found).size() == found.size()) {
    // Found in the current folder through an empty public_dir: that folder
    // holds the file, so its list is read and its name is the folder's.
    listing.list_path = "FILENAME.LST";
    folder = std::string(platform::LastPathElement(platform::CurrentFolder().value_or("")));
  } else {
    std::string_view folder_path = platform::PathFolder(found);
    listing.list_path = std::string(folder_path) + "\\FILENAME.LST";
    folder = std::string(platform::LastPathElement(folder_path));
  }
  // Read as the station's text files are: a list saved as UTF-8 with its
  // mark, or as "Unicode", lists its first file too.
  HostTextFile text = OpenHostText(listing.list_path);
  platform::InputStream& list = text.stream;
  if (!list.is_open() || text.misfit) {
    listing.result = ListedResult::kListUnreadable;
    listing.misfit = std::move(text.misfit);
    return listing;
  }
  std::string piece;
  while (list.ReadPiece(piece, kPieceLimit)) {
    if (std::optional<std::string> description = ListedDescription(piece, file.name)) {
      file.description = std::move(*description);
      file.folder = std::move(folder);
      listing.result = ListedResult::kListed;
      return listing;
    }
  }
  return listing;
}

}  // namespace vellumix
