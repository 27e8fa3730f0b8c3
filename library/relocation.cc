#include "library/relocation.h"

#include <optional>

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

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// One key for every spelling the host takes as the same path: case and
// separators folded, "." and empty components left out.
std::string FoldedPath(std::string_view path) {
  std::string key;
  key.reserve(path.size());
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    std::size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view component = path.substr(i, end - i);
    if (!component.empty() && component != ".") {
      if (!key.empty()) key.push_back('\\');
      for (char c : component) key.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    }
    i = end;
  }
  return key;
}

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

bool LibraryFileExists(RunState& state, std::string_view path) {
  auto& spellings = state.LibraryFiles.known[FoldedPath(path)];
  for (const auto& [spelling, exists] : spellings)
    if (spelling == path) return exists;
  bool exists = platform::Exists(path);
  spellings.emplace_back(std::string(path), exists);
  return exists;
}

void ForgetLibraryFile(RunState& state, std::string_view path) {
  state.LibraryFiles.known.erase(FoldedPath(path));
  ++state.LibraryFiles.generation;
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
