// The Linux and the Windows build on the example station at one clock: every
// page, report, queued message and log they leave must be the same to the
// byte, so a station behaves alike whichever system runs Vellumix. Runs when
// the program under test is a Windows build started by a runner (Wine), as
// scripts/run-tests.sh does; skipped in a plain Linux run.
#include <gtest/gtest.h>

// The Linux test binary starts both builds; the Windows one cannot.
#ifndef _WIN32

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/scratch_station.h"
#include "tests/support/sevenplus_decoder.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

const fs::path kExampleStation = VELLUMIX_SOURCE_DIR "/examples/station";

// Empties the station and lays the example station into it afresh, every
// file with the time it has in the source tree: file times go into the
// library log and the 7plus info file, so both runs must start from the same.
void LayExampleStation(const ScratchStation& st) {
  for (const auto& entry : fs::directory_iterator(st.home())) fs::remove_all(entry.path());
  fs::copy(kExampleStation, st.home(), fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(kExampleStation)) {
    if (!entry.is_regular_file()) continue;
    fs::last_write_time(st.Path(fs::relative(entry.path(), kExampleStation).generic_string()),
                        entry.last_write_time());
  }
  st.WriteText("packet.ini", "[PATHS]\nPUB_DIR=" + st.Path("pub") + "\n");
}

// Every file and folder under the home folder by its relative path: a
// file's bytes, or a mark for a folder.
Files Snapshot(const ScratchStation& st) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(st.home())) {
    std::string relative = fs::relative(entry.path(), st.home()).generic_string();
    files[relative] = entry.is_directory() ? "<folder>" : st.ReadBytes(relative);
  }
  return files;
}

struct Build {
  const char* name;
  std::string program;
  std::optional<std::string> runner;
};

// What a build left, and the real time around its runs.
struct Outcome {
  Files files;
  std::time_t started = 0;
  std::time_t ended = 0;
};

// Runs `build` on each message of a fresh example station, as
// scripts/run-example.sh does.
Outcome RunExampleStation(const ScratchStation& st, const Build& build) {
  LayExampleStation(st);
  Outcome outcome;
  outcome.started = std::time(nullptr);
  for (const char* message : {"mail/m0001.msg", "mail/m0002.msg", "mail/m0003.msg"}) {
    ScratchStation::ProgramRun run;
    run.arguments = {st.Path(message)};
    run.program = build.program;
    run.runner = build.runner;
    EXPECT_EQ(st.Start(run), 0) << build.name << " on " << message;
  }
  outcome.ended = std::time(nullptr);
  outcome.files = Snapshot(st);
  return outcome;
}

constexpr std::string_view kStopLineStart = " stop_7+. (";
constexpr std::size_t kCodeLineLength = 69;

std::uint32_t DosTime(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  return static_cast<std::uint32_t>(utc.tm_year - 80) << 25 | static_cast<std::uint32_t>(utc.tm_mon + 1) << 21 |
         static_cast<std::uint32_t>(utc.tm_mday) << 16 | static_cast<std::uint32_t>(utc.tm_hour) << 11 |
         static_cast<std::uint32_t>(utc.tm_min) << 5 | static_cast<std::uint32_t>(utc.tm_sec / 2);
}

// The information message a run queues in mail/send ends in a 7plus stop
// line that carries the last-write time of the work file the run encoded,
// and check sums over it. The file system stamps that file with the real
// time, which faketime leaves alone, so there the two runs differ by the time
// between them. Checks that the code decodes (every check sum holds) and that
// the time falls within the build's runs, then blanks the time and the sums
// so that the rest is compared byte for byte.
std::string WithoutWorkFileTime(const std::string& path, const std::string& bytes, const Outcome& outcome,
                                const char* build) {
  std::size_t at = bytes.find(kStopLineStart);
  if (!path.starts_with("mail/send/") || at == std::string::npos) return bytes;
  DecodedSevenPlus code = DecodeSevenPlus(bytes);
  EXPECT_EQ(code.error, "") << build << ": " << path;
  EXPECT_GE(code.dos_time, DosTime(outcome.started)) << build << ": " << path;
  EXPECT_LE(code.dos_time, DosTime(outcome.ended)) << build << ": " << path;
  std::size_t open = bytes.find('[', at), close = bytes.find(']', at);
  if (bytes.size() < at + kCodeLineLength || close > at + kCodeLineLength || open > close) return bytes;
  std::string text = bytes;
  text.replace(open + 1, close - open - 1, close - open - 1, '#');
  text.replace(at + 66, 3, 3, '#');
  return text;
}

std::string Printable(const std::string& bytes, std::size_t from, std::size_t count) {
  std::string text;
  for (std::size_t i = from; i < std::min(bytes.size(), from + count); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') text += "\\r";
    else if (c == '\n') text += "\\n";
    else if (c < 0x20 || c >= 0x7f) text += '.';
    else text += static_cast<char>(c);
  }
  return text;
}

// Where two files part, with a little of each from there on.
std::string FirstDifference(const std::string& linux_bytes, const std::string& windows_bytes) {
  auto [l, w] = std::mismatch(linux_bytes.begin(), linux_bytes.end(), windows_bytes.begin(), windows_bytes.end());
  std::size_t at = static_cast<std::size_t>(l - linux_bytes.begin());
  std::size_t from = at < 20 ? 0 : at - 20;
  return "sizes " + std::to_string(linux_bytes.size()) + " and " + std::to_string(windows_bytes.size()) +
         ", first difference at byte " + std::to_string(at) + "\n  Linux:   \"" +
         Printable(linux_bytes, from, 60) + "\"\n  Windows: \"" + Printable(windows_bytes, from, 60) + "\"";
}

TEST(CrossPlatformIdentity, ExampleStationComesOutTheSameFromBothBuilds) {
  if (TestRunner().empty()) GTEST_SKIP() << "no Windows build given (VELLUMIX_TEST_EXE, VELLUMIX_TEST_RUNNER)";

  // Both runs use the same home folder, so that the paths the program
  // writes into reports (a relocation names both its folders) are the same.
  ScratchStation st;
  const Outcome linux_run = RunExampleStation(st, {"Linux build", ProgramAsBuilt(), std::string()});
  const Outcome windows_run = RunExampleStation(st, {"Windows build", ProgramUnderTest(), std::nullopt});
  const Files& linux_files = linux_run.files;
  const Files& windows_files = windows_run.files;

  // The Linux run did the work the example shows, so that sameness means
  // something: pages, a relocated picture, reports and queued messages.
  ASSERT_NE(linux_files.at("mail/m0001.msg").find("<HTML>"), std::string::npos);
  ASSERT_TRUE(linux_files.contains("htmlib/fieldday.svg"));
  auto count_in = [&](const std::string& folder) {
    return std::count_if(linux_files.begin(), linux_files.end(),
                         [&](const auto& file) { return file.first.starts_with(folder + "/"); });
  };
  ASSERT_GE(count_in("mail/receive"), 3);
  ASSERT_GE(count_in("mail/send"), 2);
  ASSERT_TRUE(std::any_of(linux_files.begin(), linux_files.end(), [](const auto& file) {
    return file.first.starts_with("mail/send/") && file.second.find(kStopLineStart) != std::string::npos;
  }));

  for (const auto& [path, bytes] : linux_files) {
    auto windows = windows_files.find(path);
    if (windows == windows_files.end()) {
      ADD_FAILURE() << path << " is left by the Linux build only";
    } else {
      std::string linux_bytes = WithoutWorkFileTime(path, bytes, linux_run, "Linux build");
      std::string windows_bytes = WithoutWorkFileTime(path, windows->second, windows_run, "Windows build");
      EXPECT_TRUE(linux_bytes == windows_bytes) << path << ": " << FirstDifference(linux_bytes, windows_bytes);
    }
  }
  for (const auto& [path, bytes] : windows_files)
    if (!linux_files.contains(path)) ADD_FAILURE() << path << " is left by the Windows build only";
}

}  // namespace
}  // namespace vellumix::testing

#endif  // _WIN32
