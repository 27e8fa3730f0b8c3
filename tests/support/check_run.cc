/*
 * Starts the checker on a scratch station and turns what it prints and leaves on disk into values
 * a test can compare. RunCheck yields an exit status and text; Unwrapped, FindingLines and
 * Rejoined undo the line wrapping in that text, and the system-word helpers match lines whose
 * wording varies by system. A snapshot taken before a run and another after it compare equal when
 * nothing in the station was touched.
 */
#include "tests/support/check_run.h"

namespace vellumix::testing {

namespace fs = std::filesystem;

std::string Unwrapped(const std::string& output) {
  std::string joined;
  for (std::size_t i = 0; i < output.size(); ++i) {
    // A line feed followed by six blanks marks a continuation. In "a\n      b" the feed is at 1:
    // the skip sets i to 7, the loop's own step makes it 8, the "b".
    if (output[i] == '\n' && output.compare(i + 1, 6, "      ") == 0) {
      joined += ' ';
      i += 6;
      continue;
    }
    joined += output[i];
  }
  return joined;
}

std::vector<std::string> FindingLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::string text = Unwrapped(output);
  // A closing line feed adds no empty last entry, but empty lines in between are kept: "a\n\nb\n"
  // gives "a", "" and "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Rejoined(const std::string& output) {
  std::string joined = output;
  for (std::size_t at; (at = joined.find("\n      ")) != std::string::npos;) joined.erase(at, 7);
  return joined;
}

CheckRun RunCheck(const ScratchStation& st, const std::vector<std::string>& arguments,
                  const std::string& working_folder, const std::string& program, bool fake_clock) {
  // A second station holds the output file, so that capturing it leaves no trace in a snapshot of
  // `st`; it must outlive the read below.
  ScratchStation outside;
  ScratchStation::ProgramRun run;
  run.arguments = arguments;
  run.program = program.empty() ? CheckProgramUnderTest() : program;
  run.working_folder = working_folder;
  run.output_file = outside.Path("output.txt");
  run.fake_clock = fake_clock;
  CheckRun result;
  result.status = st.Start(run);
  // A console program on Windows ends its lines with CR LF.
  std::string output = outside.ReadBytes("output.txt");
  for (char c : output)
    if (c != '\r') result.output += c;
  return result;
}

std::string InstallInSettingsFolder(const ScratchStation& st) {
  const fs::path built = fs::path(CheckProgramUnderTest()).parent_path();
  const bool windows = CheckProgramUnderTest().ends_with(".exe");
  // All three must lie beside the checker under test: copy_file throws if one is missing.
  for (const char* file : windows ? std::vector<const char*>{"vellumix-check.exe", "vellumix.exe", "QUAIL7PL.DLL"}
                                  : std::vector<const char*>{"vellumix-check", "vellumix", "libquail7pl.so"})
    fs::copy_file(built / file, st.Path(std::string("SERVERS/SEND/") + file), fs::copy_options::overwrite_existing);
  return st.Path(windows ? "SERVERS/SEND/vellumix-check.exe" : "SERVERS/SEND/vellumix-check");
}

std::optional<std::string> SystemWordsIn(const std::string& line, const std::string& pattern) {
  const std::size_t at = pattern.find(kSystemWords);
  if (at == std::string::npos) return line == pattern ? std::optional<std::string>("") : std::nullopt;
  const std::string head = pattern.substr(0, at);
  const std::string tail = pattern.substr(at + kSystemWords.size());
  // The words must be at least one character, which also keeps head and tail from overlapping. For
  // "a: {words}." the line "a: x." gives "x", while "a: ." is refused.
  if (line.size() <= head.size() + tail.size() || !line.starts_with(head) || !line.ends_with(tail))
    return std::nullopt;
  return line.substr(head.size(), line.size() - head.size() - tail.size());
}

std::string WithSystemWords(std::string pattern, const std::string& words) {
  const std::size_t at = pattern.find(kSystemWords);
  if (at != std::string::npos) pattern.replace(at, kSystemWords.size(), words);
  return pattern;
}

Snapshot TakeSnapshot(const ScratchStation& st) {
  Snapshot snapshot;
  // Without its last separator: Windows finds no folder under "C:\x/".
  fs::path home = fs::path(st.home()).parent_path();
  // The iterator below doesn't report the folder it starts from, so home gets its own entry under
  // "".
  snapshot[""] = {true, "", fs::last_write_time(home)};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home)) {
    std::string relative = entry.path().lexically_relative(home).generic_string();
    bool folder = entry.is_directory();
    snapshot[relative] = {folder, folder ? "" : st.ReadBytes(relative), entry.last_write_time()};
  }
  return snapshot;
}

void MakeHealthy(const ScratchStation& st) {
  st.WriteText("SERVERS/SEND/VELLUMIX.INI", "; settings\n[SETUP]\nSYSTEM=YES\n\n[DL1ABC]\nCOPY=NO\n");
  st.WriteText("template/blank00.htm", "<HTML>$HEAD\n$TEXT</HTML>\n");
  st.WriteText("template/HEAD.VLX", "<H1>$SUBJECT</H1>\n");
  st.MakeFolder("TEMP");
  st.MakeFolder("pub");
  // The path is absolute and differs per station, so it's built here.
  st.WriteText("packet.ini", "PUB_DIR=" + st.Path("pub") + "\n");
  st.WriteText("htmlib/logo.gif", "GIF");
  st.WriteText("htmlib.log", "logo.gif      16 Dec 26  4\n");
}

}  // namespace vellumix::testing
