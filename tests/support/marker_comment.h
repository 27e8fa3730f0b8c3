// The comment a page carries before the message, written out here as the
// operator sees it rather than taken from the code that writes it, so that
// a change to its text shows in the tests.
#ifndef VELLUMIX_TESTS_SUPPORT_MARKER_COMMENT_H_
#define VELLUMIX_TESTS_SUPPORT_MARKER_COMMENT_H_

#include <string>
#include <string_view>

namespace vellumix::testing {

// The marker for a page made from the template `template_name`, with the
// line ends around it, as "\n" (a test that reads bytes stores it first).
inline std::string MarkerComment(std::string_view template_name) {
  return "\n<!-- Vellumix Plus for Corvina (template " + std::string(template_name) + ") Nov 13 1998 -->\n";
}

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_MARKER_COMMENT_H_
