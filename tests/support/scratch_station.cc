#include "tests/support/scratch_station.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace vellumix::testing {
namespace fs = std::filesystem;

ScratchStation::ScratchStation() {
  std::string pattern = (fs::temp_directory_path() / "vlx.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  home_ = pattern + "/";
  for (const char* folder : {"mail/send", "mail/receive", "template", "SERVERS/SEND"})
    fs::create_directories(home_ + folder);
  WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$1STNAME=Ann\n$QTH=Springfield\n");
}

ScratchStation::~ScratchStation() {
  std::error_code ignored;
  fs::permissions(home_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(home_, ignored);
}

std::string ScratchStation::Path(std::string_view relative) const {
  std::string path = home_ + std::string(relative);
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(home_.size()), path.end(), '\\', '/');
  return path;
}

void ScratchStation::WriteText(std::string_view relative, std::string_view text) const {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  WriteBytes(relative, bytes);
}

void ScratchStation::WriteBytes(std::string_view relative, std::string_view bytes) const {
  fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ScratchStation::ReadBytes(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ScratchStation::ReadText(std::string_view relative) const {
  std::string bytes = ReadBytes(relative);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

bool ScratchStation::Exists(std::string_view relative) const { return fs::exists(Path(relative)); }

void ScratchStation::MakeFolder(std::string_view relative) const { fs::create_directories(Path(relative)); }

void ScratchStation::Remove(std::string_view relative) const { fs::remove_all(Path(relative)); }

std::vector<std::string> ScratchStation::List(std::string_view relative) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Path(relative), ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int ScratchStation::Run(std::string_view message, std::string_view clock) const {
  return RunWithArguments({Path(message)}, clock);
}

int ScratchStation::RunWithArguments(const std::vector<std::string>& arguments, std::string_view clock) const {
  std::vector<std::string> args = {"faketime", "-f", std::string(clock), VELLUMIX_EXE};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("TZ=") || entry.starts_with("ASAN_OPTIONS=")) continue;
    env_strings.emplace_back(entry);
  }
  env_strings.push_back("TZ=UTC");
  // libfaketime is preloaded ahead of the sanitizer runtime.
  env_strings.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid;
  if (posix_spawnp(&pid, "faketime", nullptr, nullptr, argv.data(), envp.data()) != 0)
    throw std::runtime_error("cannot start faketime");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return WEXITSTATUS(status);
}

std::string Message(std::string_view type, std::string_view to, std::string_view address,
                    std::string_view subject, std::string_view mid, std::string_view body) {
  std::string text;
  for (std::string_view line : {type, to, address, subject, mid}) {
    text.append(line);
    text.push_back('\n');
  }
  text.append(body);
  return text;
}

}  // namespace vellumix::testing
