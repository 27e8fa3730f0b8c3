// The message body rendered as HTML text; the first byte chooses the breaks.
#include <cstdint>

#include "page/text_rendering.h"
#include "tests/fuzz/fuzz_support.h"

namespace vellumix::fuzz {
namespace {

// The only markup the rendering writes itself.
constexpr std::string_view kOwnTags[] = {
    "<FONT COLOR=\"#FF0000\">", "</FONT>", "<BR>", "</P>", "<P>", "<I>", "</I>",
};

std::string WithoutOwnTags(std::string html) {
  for (std::string_view tag : kOwnTags) {
    for (std::size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at)) html.erase(at, tag.size());
  }
  return html;
}

}  // namespace
}  // namespace vellumix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  if (size == 0) return 0;
  bool newline = (data[0] & 1) != 0;
  bool paragraph = (data[0] & 2) != 0;
  platform::InputStream in = platform::InputStream::FromText(std::string(AsText(data + 1, size - 1)));
  std::string html;
  platform::OutputStream out = platform::OutputStream::IntoText(html, platform::Mode::kBinary);
  RenderText(in, out, newline, paragraph);
  FUZZ_CHECK(out.Close());
  // No markup character and no NUL of the body reaches the page raw.
  std::string rest = WithoutOwnTags(html);
  FUZZ_CHECK(rest.find_first_of(std::string_view("<>\0", 3)) == std::string::npos);
  // Every '&' the page holds starts an escape the rendering wrote.
  for (std::size_t at = rest.find('&'); at != std::string::npos; at = rest.find('&', at + 1)) {
    std::string_view after = std::string_view(rest).substr(at);
    FUZZ_CHECK(after.starts_with("&lt;") || after.starts_with("&gt;") || after.starts_with("&amp;"));
  }
  return 0;
}
