// The host's line ends, written by the tests without the streams under test:
// a text as the host stores it, and stored bytes read back as text.
#ifndef VELLUMIX_TESTS_SUPPORT_HOST_LINE_ENDS_H_
#define VELLUMIX_TESTS_SUPPORT_HOST_LINE_ENDS_H_

#include <string>
#include <string_view>

namespace vellumix::testing {

// Every "\n" as CR LF.
inline std::string StoredText(std::string_view text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return bytes;
}

// Every CR LF as "\n"; everything else as it stands.
inline std::string ReadBackText(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_HOST_LINE_ENDS_H_
