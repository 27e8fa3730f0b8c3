#include "sevenplus/file_lookup.h"

#include "platform/stream.h"

namespace vellumix {
namespace {


constexpr std::string_view kPublicDirKey = "PUB_DIR";

// The library folders, searched in this order before the public tree.
constexpr std::string_view kLibraryFolders[] = {"HTMLIB\\", "HTMLMID\\"};

std::string_view DropLeadingSpaces(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

void TakeFoundFile(RunState& state, FileSearch& search, std::string path) {
  search.FoundPath = std::move(path);
  search.Found = true;
  ReadFileTime(state, search);
}

}  // namespace

std::optional<std::string> PublicDirLine(std::string_view piece) {
  std::optional<KeyValue> line = SplitKeyValue(piece);
  if (!line || line->key != kPublicDirKey) return std::nullopt;
  return std::string(line->value);
}

void ReadPublicDir(const RunState& state, FileSearch& search) {
  platform::InputStream ini = platform::InputStream::Open(HomePath(state, "packet.ini"));
  if (!ini.is_open()) EndRun();
  std::string piece;
  while (ini.ReadPiece(piece, kPieceLimit)) {
    if (std::optional<std::string> value = PublicDirLine(piece)) {
      search.PublicDir = *value + "\\";
      return;
    }
  }
  // A PUB_DIR line may lie past the failed read: the current folder is no
  // stand-in for it.
  if (ini.Failed()) EndRun();
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos;
}

void FindPublishedFile(RunState& state, FileSearch& search) {
  search.Found = false;
  const std::string& name = state.Published.name;
  // The name comes from the message: one that could leave the folders it
  // is looked for in is found nowhere.
  if (!IsPlainFileName(name)) return;
  for (std::string_view library : kLibraryFolders) {
    std::string path = HomePath(state, library) + name;
    if (platform::Exists(path)) {
      TakeFoundFile(state, search, std::move(path));
      return;
    }
  }
  search.SearchPath = search.PublicDir;
  WalkPublicTree(state, search);
}

namespace {

// Each folder is opened once: its subfolders are opened relative to it,
// and the file is looked for in the one listing the folder gets.
void WalkFolder(RunState& state, FileSearch& search, platform::OpenFolder& folder) {
  if (search.Found) return;
  // Through a link a folder can be reached again, even from inside itself.
  if (std::optional<platform::FolderId> id = folder.Id()) {
    if (!search.Entered.insert(*id).second) return;
  }
  if (search.SearchPath.size() > kSearchPathLimit) EndRun();

  const std::size_t folder_length = search.SearchPath.size();
  if (folder.Has(state.Published.name)) {
    TakeFoundFile(state, search, search.SearchPath + state.Published.name);
    return;
  }
  std::optional<std::vector<platform::FolderEntry>> entries = folder.List();
  if (!entries) return;
  for (const platform::FolderEntry& entry : *entries) {
    if (search.Found) break;
    if (!entry.is_folder || entry.name.starts_with('.')) continue;
    search.SearchPath += entry.name;
    search.SearchPath += '\\';
    platform::OpenFolder subfolder = folder.Enter(entry.name);
    WalkFolder(state, search, subfolder);
    search.SearchPath.resize(folder_length);
  }
}

}  // namespace

void WalkPublicTree(RunState& state, FileSearch& search) {
  platform::OpenFolder folder = platform::OpenFolder::Open(search.SearchPath);
  WalkFolder(state, search, folder);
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

void ReadFileTime(RunState& state, const FileSearch& search) {
  {
    platform::File file = platform::File::OpenForReading(search.FoundPath);
    if (!file.is_open()) EndRun();
  }
  std::optional<std::uint32_t> packed = platform::PackedLastWriteTime(search.FoundPath);
  if (!packed) EndRun();
  state.Published.time = FileTimeValue(*packed);
}

std::optional<std::string> ListedDescription(std::string_view piece, std::string_view name) {
  // The first word is the listed name, the rest of the line its description.
  std::string_view line = UpToNul(piece);
  std::vector<std::string_view> first = Words(line, 1);
  if (first.empty() || UpperAscii(first.front()) != name) return std::nullopt;
  std::string_view rest = line.substr(static_cast<std::size_t>(first.front().data() + first.front().size() - line.data()));
  rest = rest.substr(0, rest.find('\n'));
  return std::string(DropLeadingSpaces(rest));
}

bool ReadFileDescription(RunState& state, const FileSearch& search) {
  const std::string& found = search.FoundPath;
  std::string list_path;
  std::string folder;
  if (LastPathElement(found).size() == found.size()) {
    // Found in the current folder through an empty PublicDir: that folder
    // holds the file, so its list is read and its name is the folder's.
    list_path = "FILENAME.LST";
    folder = std::string(LastPathElement(platform::CurrentFolder()));
  } else {
    std::string_view folder_path = platform::PathFolder(found);
    list_path = std::string(folder_path) + "\\FILENAME.LST";
    folder = std::string(LastPathElement(folder_path));
  }
  platform::InputStream list = platform::InputStream::Open(list_path);
  if (!list.is_open()) EndRun();
  std::string piece;
  while (list.ReadPiece(piece, kPieceLimit)) {
    if (std::optional<std::string> description = ListedDescription(piece, state.Published.name)) {
      state.Published.description = std::move(*description);
      state.Published.folder = std::move(folder);
      return true;
    }
  }
  return false;
}

}  // namespace vellumix
