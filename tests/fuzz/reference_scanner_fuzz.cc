// A finished page scanned for the library files it uses.
#include <cstdint>

#include "library/reference_scanner.h"
#include "platform/host_names.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  std::string_view text = AsText(data, size);
  platform::InputStream page = platform::InputStream::FromText(std::string(text));
  std::vector<LibraryReference> references = FindLibraryReferences(page);
  for (const LibraryReference& r : references) {
    FUZZ_CHECK(r.kind == LibraryKind::kHtmlib || r.kind == LibraryKind::kHtmlmid);
    // Names are lower-cased, end three characters after their first ".",
    // and fit the host's collecting buffer.
    FUZZ_CHECK(r.name == platform::LowerAscii(r.name));
    FUZZ_CHECK(r.name.find('\0') == std::string::npos);
    FUZZ_CHECK(r.name.size() <= 511);
    std::size_t dot = r.name.find('.');
    if (dot != std::string::npos) FUZZ_CHECK(r.name.size() - dot - 1 <= 3);
  }
  // Each reference needs a prefix of ten bytes in the page.
  FUZZ_CHECK(references.size() <= size / 10 + 1);
  return 0;
}
