#include "platform/command_line.h"

#include <algorithm>

#include "platform/host_names.h"

namespace vellumix::platform {

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::string argument;
  bool started = false;  // a quote starts an argument, empty as it may stay
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (started) arguments.push_back(argument);
      argument.clear();
      started = false;
    } else {
      argument.push_back(c);
      started = true;
    }
  }
  // A quote left open runs to the end of the text and still gives its argument.
  if (started) arguments.push_back(argument);
  return arguments;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view kProgramExtension = ".exe";

bool EndsInProgramExtension(std::string_view name) {
  return name.size() > kProgramExtension.size() &&
         EqualIgnoringCase(name.substr(name.size() - kProgramExtension.size()), kProgramExtension);
}

std::string_view WithoutProgramExtension(std::string_view name) {
  return EndsInProgramExtension(name) ? name.substr(0, name.size() - kProgramExtension.size()) : name;
}

// Whether `written` names the program: its whole path, or a path or bare
// name that ends in one of its file names.
bool NamesProgram(std::string_view written, std::string_view program, const std::vector<std::string>& other_names,
                  SameName same) {
  if (written.empty()) return false;
  if (same(written, program)) return true;
  const std::string_view file = LastPathElement(written);
  auto is_named = [&](std::string_view name) {
    return !name.empty() && (same(file, name) || same(file, WithoutProgramExtension(name)));
  };
  if (is_named(LastPathElement(program))) return true;
  for (const std::string& name : other_names)
    if (is_named(LastPathElement(name))) return true;
  return false;
}

}  // namespace

std::size_t ProgramNameEnd(std::string_view line, std::string_view program,
                           const std::vector<std::string>& other_names, SameName same) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return line.size();
  // The word the C runtime takes for the program's name: up to the closing
  // quote, or to the first blank.
  std::size_t first_word_end = 0;
  std::string_view first_word;
  if (line[start] == '"') {
    const std::size_t close = line.find('"', start + 1);
    first_word_end = close == std::string_view::npos ? line.size() : close + 1;
    first_word = line.substr(start + 1, (close == std::string_view::npos ? line.size() : close) - start - 1);
    if (NamesProgram(first_word, program, other_names, same)) return first_word_end;
  } else {
    // Unquoted, its blanks and all: the shortest text up to a blank that
    // names the program.
    for (std::size_t end = start; end <= line.size(); ++end) {
      if (end < line.size() && !IsBlank(line[end])) continue;
      if (NamesProgram(line.substr(start, end - start), program, other_names, same)) return end;
    }
    first_word_end = std::min(line.size(), line.find_first_of(" \t", start));
    first_word = line.substr(start, first_word_end - start);
  }
  return EndsInProgramExtension(first_word) ? first_word_end : 0;
}

std::string_view TextAfterProgramName(std::string_view line, std::string_view program,
                                      const std::vector<std::string>& other_names, SameName same) {
  std::string_view rest = line.substr(ProgramNameEnd(line, program, other_names, same));
  const std::size_t text = rest.find_first_not_of(" \t");
  return text == std::string_view::npos ? std::string_view() : rest.substr(text);
}

}  // namespace vellumix::platform
