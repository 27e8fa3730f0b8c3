// Running vellumix-check on a scratch station, and what the tests compare.
#ifndef VELLUMIX_TESTS_SUPPORT_CHECK_RUN_H_
#define VELLUMIX_TESTS_SUPPORT_CHECK_RUN_H_

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/support/scratch_station.h"

namespace vellumix::testing {

struct CheckRun {
  int status = -1;
  std::string output;
};

// Runs vellumix-check (or `program`) with `arguments` under the test clock
// (on the real one without `fake_clock`: Wine's pauses never end under a
// frozen clock); its output goes to a file outside the station.
CheckRun RunCheck(const ScratchStation& st, const std::vector<std::string>& arguments,
                  const std::string& working_folder = "", const std::string& program = "", bool fake_clock = true);

// The output with wrapped findings joined again, one finding a line.
std::string Unwrapped(const std::string& output);
// The output's lines, wrapped findings joined: one finding a line.
std::vector<std::string> FindingLines(const std::string& output);
// The output with each continuation line joined on without a blank: a word
// too long for a line, broken over two, is whole again.
std::string Rejoined(const std::string& output);

// Where an expected text holds the system's own words, which differ from
// one system and language to another.
inline constexpr std::string_view kSystemWords = "{words}";
// The words standing for kSystemWords where `line` is `pattern` (empty for
// a pattern without them that is the line itself); nullopt where it is not.
std::optional<std::string> SystemWordsIn(const std::string& line, const std::string& pattern);
// `pattern` with `words` for kSystemWords.
std::string WithSystemWords(std::string pattern, const std::string& words);

// Every path under the home folder with its kind, bytes and last-write time.
using Snapshot = std::map<std::string, std::tuple<bool, std::string, std::filesystem::file_time_type>>;
Snapshot TakeSnapshot(const ScratchStation& st);

// Copies the program, the checker and the encoder library under test into
// the station's SERVERS\SEND, side by side as the guide installs them;
// the installed checker's path.
std::string InstallInSettingsFolder(const ScratchStation& st);

// A station with nothing to find fault with: settings, a blank template
// with a fragment, TEMP, PUB_DIR, a library file and its log.
void MakeHealthy(const ScratchStation& st);

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_CHECK_RUN_H_
