#include "library/relocation.h"

#include <optional>
#include <vector>

#include "driver/mail_files.h"
#include "platform/platform.h"
#include "platform/stream.h"

namespace vellumix {
namespace {

// The report that tells the operator a file has moved.
constexpr std::string_view kReportWriter = "SERVER";
constexpr std::string_view kReportTitle = "Vellumix report";
constexpr std::string_view kReportIntro = "File relocation...\n";
constexpr std::string_view kReportMovedTo = "\nhas been moved to\n";

// A complete copy, or none: a partial target is removed.
bool CopyBytes(const std::string& source, const std::string& target) {
  platform::InputStream in = platform::InputStream::Open(source, platform::Mode::kBinary);
  if (!in.is_open()) return false;
  platform::OutputStream out = platform::OutputStream::Create(target, platform::Mode::kBinary);
  if (!out.is_open()) return false;
  for (int c = in.Get(); c != platform::InputStream::kEnd; c = in.Get()) out.Put(static_cast<char>(c));
  bool complete = !in.Failed();
  if (!out.Close()) complete = false;
  if (!complete) platform::DeleteFile(target);
  return complete;
}

void DropRelocationReport(const RunState& state, std::int32_t& counter, const std::string& source,
                          const std::string& target) {
  // A report that cannot be written is passed over; the move goes on.
  DropMailFile(state, counter, MailFolder::kReceive, [&](platform::OutputStream& out, std::int32_t) {
    WriteReportHead(out, state.Profile.MYCALL, kReportWriter, kReportTitle);
    out.Write(kReportIntro);
    out.Write(source);
    out.Write(kReportMovedTo);
    out.Write(target);
    out.Write("\n");
  });
}

}  // namespace

std::string FoldedPath(std::string_view path) {
  std::vector<std::string> components;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsPathSeparator(path[i])) ++i;
    std::size_t end = i;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    std::string_view component = path.substr(i, end - i);
    i = end;
    if (component.empty() || component == ".") continue;
    if (component == ".." && !components.empty() && components.back() != "..") {
      components.pop_back();
      continue;
    }
    components.push_back(LowerAscii(component));
  }
  std::string key;
  key.reserve(path.size());
  for (const std::string& component : components) {
    key += '\\';
    key += component;
  }
  return key;
}

bool LibraryFileExists(RunState& state, std::string_view path) {
  FileExistenceCache& cache = state.LibraryFiles;
  auto& spellings = cache.known[FoldedPath(path)];
  for (const auto& [spelling, exists] : spellings)
    if (spelling == path) return exists;

  std::size_t cut = path.find_last_of("\\/");
  std::string_view folder = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  // Listings leave out names that begin with a dot.
  bool listable = cut != std::string_view::npos && !name.empty() && name.front() != '.';
  auto listing = listable ? cache.folders.find(std::string(folder)) : cache.folders.end();
  bool exists = false;
  if (listing != cache.folders.end() && listing->second && !listing->second->contains(LowerAscii(name))) {
    exists = false;  // no name in the folder matches, in any case
  } else {
    exists = platform::Exists(path);
    if (!exists && listable && listing == cache.folders.end()) {
      std::optional<std::unordered_set<std::string>> names;
      if (auto entries = platform::ListFolder(folder)) {
        names.emplace();
        for (const platform::FolderEntry& entry : *entries) names->insert(LowerAscii(entry.name));
      }
      cache.folders.emplace(std::string(folder), std::move(names));
    }
  }
  spellings.emplace_back(std::string(path), exists);
  return exists;
}

void ForgetLibraryFile(RunState& state, std::string_view path) {
  FileExistenceCache& cache = state.LibraryFiles;
  std::string folded = FoldedPath(path);
  cache.known.erase(folded);
  // A listing of the folder, under any spelling, may now lack the name; it
  // stays of use as long as it holds every name that may be there.
  std::size_t cut = folded.rfind('\\');
  if (cut != std::string::npos) {
    std::string_view folded_folder = std::string_view(folded).substr(0, cut);
    std::string name = folded.substr(cut + 1);
    for (auto& [folder, names] : cache.folders)
      if (names && FoldedPath(folder) == folded_folder) names->insert(name);
  }
  cache.forgotten.push_back(std::move(folded));
}

std::size_t ForgettingMark(const RunState& state) { return state.LibraryFiles.forgotten.size(); }

bool ForgottenSince(const RunState& state, std::string_view folded_path, std::size_t mark) {
  const std::vector<std::string>& forgotten = state.LibraryFiles.forgotten;
  for (std::size_t i = mark; i < forgotten.size(); ++i)
    if (forgotten[i] == folded_path) return true;
  return false;
}

void RelocateLibraryFile(RunState& state, const std::string& source, const std::string& target) {
  // Report names count on from this reading, apart from the run's NameClock.
  auto counter = static_cast<std::int32_t>(platform::ReadClock() - kDosEpochOffset);
  if (platform::Exists(target)) return;
  std::optional<platform::FileTime> time = platform::LastWriteTime(source);
  if (!time) return;

  ForgetLibraryFile(state, source);
  ForgetLibraryFile(state, target);
  if (!CopyBytes(source, target)) return;
  // The report goes out before the time is set, so it tells of the copy
  // even where the source has to stay.
  DropRelocationReport(state, counter, source, target);
  if (!platform::SetLastWriteTime(target, *time)) return;
  platform::DeleteFile(source);
}

}  // namespace vellumix
