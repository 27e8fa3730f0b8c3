// The log upkeep: a page's references counted into htmlib.log and
// htmwave.log. The input's parts are the page, then the two logs as they
// stand before the run. The library holds logo.svg and tune.mid; fieldday.svg
// waits in 7decode and is moved in when a page uses it.
#include <cstdint>

#include "driver/disk_effects.h"
#include "library/library_log.h"
#include "library/reference_scanner.h"
#include "tests/fuzz/fuzz_support.h"

namespace vellumix::fuzz {
namespace {

constexpr std::string_view kLogs[] = {"home/htmlib.log", "home/htmwave.log"};

void SetUpStation(const std::vector<std::string_view>& parts) {
  static const bool made = [] {
    // mail\ as every station has it: a move is recorded there first.
    for (std::string_view folder : {"home/mail", "home/htmlib", "home/htmlmid", "home/7decode", "home/htmstore"})
      MakeScratchFolder(folder);
    WriteScratchFile("home/htmlib/logo.svg", "<svg/>");
    WriteScratchFile("home/htmlmid/tune.mid", "MThd");
    return true;
  }();
  (void)made;
  // The arrival as it was before the last run moved it.
  RemoveScratchFile("home/htmlib/fieldday.svg");
  RemoveScratchFile("home/htmlmid/fieldday.svg");
  WriteScratchFile("home/7decode/fieldday.svg", "<svg/>");
  for (std::size_t i = 0; i < std::size(kLogs); ++i) {
    if (i + 1 < parts.size()) {
      WriteScratchFile(kLogs[i], parts[i + 1]);
    } else {
      RemoveScratchFile(kLogs[i]);
    }
  }
}

// Whether the log holds a line whose first word is `name`.
bool LogNames(std::string_view log, std::string_view name) {
  platform::InputStream in = platform::InputStream::FromText(ReadScratchFile(log));
  std::string line;
  while (in.ReadPiece(line, std::string::npos)) {
    std::optional<LibraryLogEntry> entry = ReadLibraryLogEntry(line);
    if (entry && entry->name == name) return true;
  }
  return false;
}

}  // namespace
}  // namespace vellumix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  std::vector<std::string_view> parts = SplitParts(AsText(data, size), 1 + std::size(kLogs));
  SetUpStation(parts);
  platform::InputStream page = platform::InputStream::FromText(std::string(parts[0]));
  std::vector<LibraryReference> references = FindLibraryReferences(page);

  const Station station{ScratchFolder() + "home/"};
  DiskEffects disk;
  UpdateLibraryLogs(LibraryRun{station, "N0CALL", disk}, references);

  // A used file that is in the library has its line afterwards, whatever
  // the log held before. The arrival goes to the library that used it first.
  bool arrival_taken = false;
  for (const LibraryReference& r : references) {
    bool arrival = r.name == "fieldday.svg";
    if (r.kind == LibraryKind::kHtmlib && (r.name == "logo.svg" || (arrival && !arrival_taken)))
      FUZZ_CHECK(LogNames(kLogs[0], r.name));
    if (r.kind == LibraryKind::kHtmlmid && r.name == "tune.mid") FUZZ_CHECK(LogNames(kLogs[1], r.name));
    if (arrival) arrival_taken = true;
  }
  // The library keeps its own files; an arrival used is moved in whole.
  FUZZ_CHECK(ScratchFileExists("home/htmlib/logo.svg"));
  FUZZ_CHECK(ScratchFileExists("home/htmlmid/tune.mid"));
  return 0;
}
