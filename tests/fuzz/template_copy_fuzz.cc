// The copy rule: a template copied into the page with its variables expanded
// and fragments brought in from the template folder. The input's parts are
// the template, the message body, then the fragments HEAD, FOOT and STYLE.
#include <cstdint>

#include "page/template_copy.h"
#include "station/outcome.h"
#include "tests/fuzz/fuzz_support.h"

namespace vellumix::fuzz {
namespace {

constexpr std::string_view kFragments[] = {"HEAD", "FOOT", "STYLE"};

std::string FragmentFile(std::string_view name) { return "home/template/" + std::string(name) + ".VLX"; }

// Fragments missing from the input are missing from the folder too.
void PlaceFragments(const std::vector<std::string_view>& parts) {
  static const bool made = (MakeScratchFolder("home/template"), true);
  (void)made;
  for (std::size_t i = 0; i < std::size(kFragments); ++i) {
    if (i + 2 < parts.size()) {
      WriteScratchFile(FragmentFile(kFragments[i]), parts[i + 2]);
    } else {
      RemoveScratchFile(FragmentFile(kFragments[i]));
    }
  }
}

const StationProfile kProfile = {"DL0VLX", "Hanna", "Brandt", "Lindenfeld", "JO40KH", "none", "DB0LDF", "Corvina 1.72"};
const DateStamp kStamp = {"2026", "26", "Dec", "12", "16", "10", "11", "12"};
const MessageHeader kHeader = {"P", "ALL", "DL0VLX@DB0LDF", "News", "1234_DB0LDF"};

}  // namespace
}  // namespace vellumix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  std::vector<std::string_view> parts = SplitParts(AsText(data, size), 2 + std::size(kFragments));
  PlaceFragments(parts);

  const Station station{ScratchFolder() + "home/"};
  const PageValues values{kProfile, kStamp, kHeader, "news.htm"};
  platform::InputStream message =
      platform::InputStream::FromText(parts.size() > 1 ? std::string(parts[1]) : std::string());
  std::string page;
  platform::OutputStream out = platform::OutputStream::IntoText(page, platform::Mode::kBinary);
  PageWriter writer{station, values, message, out};
  platform::InputStream in = platform::InputStream::FromText(std::string(parts[0]));
  try {
    CopyTemplateText(writer, in);
  } catch (const RunStopped& ends) {
    // Only a fragment saved as UTF-16 that holds a character ANSI lacks
    // ends the page, naming that fragment.
    FUZZ_CHECK(ends.end.outcome == Outcome::kPageNotWhole);
    FUZZ_CHECK(ends.end.file.ends_with(".VLX"));
    return 0;
  }
  out.Close();
  // Every fragment opened was closed again, and nothing in memory fails.
  FUZZ_CHECK(writer.fragment_depth == 0);
  FUZZ_CHECK(!writer.failed);
  // A template without variables is copied as it reads.
  if (parts[0].find('$') == std::string_view::npos) {
    std::string plain;
    platform::InputStream again = platform::InputStream::FromText(std::string(parts[0]));
    for (int c = again.Get(); c != platform::InputStream::kEnd; c = again.Get()) plain.push_back(static_cast<char>(c));
    FUZZ_CHECK(page == plain);
  }
  return 0;
}
