// The message body written into the page as HTML text.
#ifndef VELLUMIX_PAGE_TEXT_RENDERING_H_
#define VELLUMIX_PAGE_TEXT_RENDERING_H_

#include "page/template_copy.h"
#include "platform/stream.h"

namespace vellumix {

// Reads the rest of `in` and writes it to `out` as HTML: markup characters
// escaped, quoted lines in red italics, line and paragraph breaks as asked.
void RenderText(platform::InputStream& in, platform::OutputStream& out, bool newline, bool paragraph);

// RenderText from the message body into the page with the settings' flags.
void RenderMessageText(PageWriter& page);

}  // namespace vellumix

#endif  // VELLUMIX_PAGE_TEXT_RENDERING_H_
