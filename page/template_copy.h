// Template text copied into the page with its variables ("$" and a name of
// upper-case letters and digits) expanded; names that are no variable bring
// in fragment files from the template folder.
#ifndef VELLUMIX_PAGE_TEMPLATE_COPY_H_
#define VELLUMIX_PAGE_TEMPLATE_COPY_H_

#include <string_view>

#include "run/run_state.h"

namespace vellumix {

// Copies `in` from where it stands to its end into PageFile.
void CopyTemplateText(RunState& state, platform::InputStream& in);

// Writes the expansion of one name into PageFile.
void ExpandVariable(RunState& state, std::string_view name);

void WriteMarkerComment(RunState& state);

// Copies the rest of MessageStream into PageFile unchanged.
void CopyMessageData(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_PAGE_TEMPLATE_COPY_H_
