// A page of 500 library references counted against a log of 100,000 entries,
// 1,000 of them for files that have left the library: the whole scan as a run
// does it, and for comparison the first uses one at a time, each reading and
// writing the whole log.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "station/records.h"
#include "library/library_log.h"
#include "library/reference_scanner.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using vellumix::LibraryKind;

constexpr int kLogEntries = 100000;
// Entries whose files have left the library: the first run drops them.
constexpr int kGone = 1000;
constexpr int kReferences = 500;
// Of the references: files new to the log but in the library, and files
// that arrive in 7decode; the rest are uses of logged files.
constexpr int kNewInLibrary = 40;
constexpr int kArrivals = 10;

std::string LogName(int i) { return "f" + std::to_string(i) + ".gif"; }

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A station with the library, its log and a page, made once for all runs.
class Station {
 public:
  Station() {
    std::random_device random;
    for (int attempt = 0; home_.empty() && attempt < 100; ++attempt) {
      fs::path folder = fs::temp_directory_path() / ("vlxbench." + std::to_string(random() % 1000000u));
      if (fs::create_directory(folder)) home_ = folder;
    }
    if (home_.empty()) throw std::runtime_error("cannot make a scratch folder");
    for (const char* folder : {"htmlib", "7decode", "mail/receive"}) fs::create_directories(home_ / folder);
    std::string log;
    for (int i = 0; i < kLogEntries; ++i) {
      if (i % (kLogEntries / kGone) != 1) WriteFile(home_ / "htmlib" / LogName(i), "");
      log += LogName(i) + std::string(12 - std::min<std::size_t>(12, LogName(i).size()), ' ') +
             "  1 Jan 99  " + std::to_string(i % 1000) + "\r\n";
    }
    log_ = log;
    for (int i = 0; i < kNewInLibrary; ++i) WriteFile(home_ / "htmlib" / ("new" + std::to_string(i) + ".gif"), "");

    std::string page = "P\r\nDL1ABC\r\n\r\nPictures ^.htm\r\nBA_21\r\n<html><body>\r\n";
    for (int r = 0; r < kReferences; ++r) {
      std::string name;
      if (r % 50 == 0 && r / 50 < kArrivals)
        name = "arr" + std::to_string(r / 50) + ".gif";
      else if (r % 12 == 5 && r / 12 < kNewInLibrary)
        name = "new" + std::to_string(r / 12) + ".gif";
      else
        name = LogName((r * 7919) % kLogEntries);
      references_.push_back({name, LibraryKind::kHtmlib});
      page += "<p><img src='../htmlib/" + name + "' alt='picture " + std::to_string(r) + "'></p>\r\n";
    }
    page += "</body></html>\r\n";
    WriteFile(home_ / "page.htm", page);
    Reset();
  }
  ~Station() {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // Back to the state before a run: the old log, the arrivals waiting, no reports.
  void Reset() {
    WriteFile(home_ / "htmlib.log", log_);
    for (int i = 0; i < kArrivals; ++i) {
      std::string name = "arr" + std::to_string(i) + ".gif";
      std::error_code ignored;
      fs::remove(home_ / "htmlib" / name, ignored);
      WriteFile(home_ / "7decode" / name, "GIF89a");
    }
    for (const auto& entry : fs::directory_iterator(home_ / "mail/receive")) fs::remove(entry.path());
  }

  vellumix::Station Home() const { return vellumix::Station{home_.string() + "/"}; }
  std::string PagePath() const { return (home_ / "page.htm").string(); }
  const std::vector<vellumix::LibraryReference>& references() const { return references_; }

 private:
  fs::path home_;
  std::string log_;
  std::vector<vellumix::LibraryReference> references_;
};

Station& TheStation() {
  static Station station;
  return station;
}

void BM_ScanPageAgainstLongLog(benchmark::State& bench) {
  Station& station = TheStation();
  for (auto _ : bench) {
    bench.PauseTiming();
    station.Reset();
    const vellumix::Station home = station.Home();
    const vellumix::LibraryRun run{home, "N0CALL"};
    bench.ResumeTiming();
    vellumix::ScanLibraryReferences(run, station.PagePath(), "page.htm");
  }
  bench.counters["references"] = kReferences;
  bench.counters["log_entries"] = kLogEntries;
}
BENCHMARK(BM_ScanPageAgainstLongLog)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first `range(0)` uses, each a whole read and write of the log.
void BM_OneUseAtATime(benchmark::State& bench) {
  Station& station = TheStation();
  const auto count = static_cast<std::size_t>(bench.range(0));
  for (auto _ : bench) {
    bench.PauseTiming();
    station.Reset();
    const vellumix::Station home = station.Home();
    const vellumix::LibraryRun run{home, "N0CALL"};
    bench.ResumeTiming();
    for (std::size_t i = 0; i < count; ++i)
      vellumix::UpdateLibraryLog(run, station.references()[i].name, station.references()[i].kind);
  }
  bench.counters["references"] = static_cast<double>(count);
  bench.counters["log_entries"] = kLogEntries;
}
BENCHMARK(BM_OneUseAtATime)->Arg(1)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
