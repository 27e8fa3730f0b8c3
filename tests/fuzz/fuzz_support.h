// What the fuzz targets share: a scratch folder made once per process, input
// split into parts, and a check that stops the fuzzer with a message.
#ifndef VELLUMIX_TESTS_FUZZ_FUZZ_SUPPORT_H_
#define VELLUMIX_TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vellumix::fuzz {

// Parts of one input that stand for several files are separated by this
// line; the seeds use it, and the fuzzer finds it through its comparisons.
inline constexpr std::string_view kPartSeparator = "\n=====\n";

// The input cut at every separator; always at least one part.
std::vector<std::string_view> SplitParts(std::string_view input, std::size_t most = SIZE_MAX);

// A folder under $TMPDIR (or /tmp) made on first use and removed when the process ends,
// ending with "/".
const std::string& ScratchFolder();

// Creates `relative` (with its parent folders) under the scratch folder.
void MakeScratchFolder(std::string_view relative);

// Writes `bytes` to `relative` under the scratch folder, as they stand.
void WriteScratchFile(std::string_view relative, std::string_view bytes);
void RemoveScratchFile(std::string_view relative);
std::string ReadScratchFile(std::string_view relative);
bool ScratchFileExists(std::string_view relative);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A broken invariant is a finding like a crash: abort so libFuzzer saves the input.
[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace vellumix::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::vellumix::fuzz::Broken(#condition, __FILE__, __LINE__))

#endif  // VELLUMIX_TESTS_FUZZ_FUZZ_SUPPORT_H_
