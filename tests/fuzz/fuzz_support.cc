/*
 * Splits fuzz input into parts and keeps the files a target needs in one temporary folder per
 * process. Every file helper resolves its path through ScratchPath, whose first call makes the
 * folder. Files stay from one input to the next, so a target must rewrite or remove what an
 * earlier run left.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vellumix::fuzz {
namespace {

namespace fs = std::filesystem;

// Removes the scratch folder when the fuzzer exits normally.
struct ScratchOwner {
  std::string path;
  ~ScratchOwner() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

// `relative` must not start with "/": joining an absolute path would drop the scratch folder.
fs::path ScratchPath(std::string_view relative) { return fs::path(ScratchFolder()) / std::string(relative); }

}  // namespace

// The parts are views into `input`, whose bytes must outlive them.
std::vector<std::string_view> SplitParts(std::string_view input, std::size_t most) {
  std::vector<std::string_view> parts;
  // Stops one short of `most`, so the last part keeps any further separators: with 2, "a", "b" and
  // "c" come back as "a" and "b\n=====\nc".
  while (parts.size() + 1 < most) {
    std::size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(input);
  return parts;
}

const std::string& ScratchFolder() {
  static ScratchOwner owner = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vellumix-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return ScratchOwner{pattern + "/"};
  }();
  return owner.path;
}

void MakeScratchFolder(std::string_view relative) { fs::create_directories(ScratchPath(relative)); }

void WriteScratchFile(std::string_view relative, std::string_view bytes) {
  // A new file, not a truncated one: ext4 flushes a file rewritten in place
  // on close, which would make every run wait for the disk.
  RemoveScratchFile(relative);
  std::ofstream out(ScratchPath(relative), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open ends here too, as when the parent folder was not made first.
  if (!out) Broken("scratch file written", __FILE__, __LINE__);
}

void RemoveScratchFile(std::string_view relative) {
  std::error_code ignored;
  fs::remove(ScratchPath(relative), ignored);
}

std::string ReadScratchFile(std::string_view relative) {
  std::ifstream in(ScratchPath(relative), std::ios::binary);
  // A file that can't be opened reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ScratchFileExists(std::string_view relative) {
  std::error_code ignored;
  return fs::exists(ScratchPath(relative), ignored);
}

}  // namespace vellumix::fuzz
