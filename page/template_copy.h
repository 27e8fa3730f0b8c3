// Template text copied into the page with its variables ("$" and a name of
// upper-case letters and digits) expanded; names that are no variable bring
// in fragment files from the template folder.
#ifndef VELLUMIX_PAGE_TEMPLATE_COPY_H_
#define VELLUMIX_PAGE_TEMPLATE_COPY_H_

#include <functional>
#include <string>
#include <string_view>

#include "run/run_state.h"

namespace vellumix {

// Fragments open at once; a name met at this depth expands to nothing, so a
// fragment that names itself ends.
constexpr int kFragmentDepthLimit = 14;

// Whether a name is one of the variables; any other names a fragment.
bool IsVariable(std::string_view name);
// The fragment file a name brings in: template\NAME.VLX.
std::string FragmentPath(const RunState& state, std::string_view name);

// Every name after a "$" in `in`, read as CopyTemplateText reads it, with
// the line it stands on (from 1).
using TemplateNameSeen = std::function<void(std::string_view name, int line)>;
void ScanTemplateNames(platform::InputStream& in, const TemplateNameSeen& seen);

// Copies `in` from where it stands to its end into PageFile.
void CopyTemplateText(RunState& state, platform::InputStream& in);

// Writes the expansion of one name into PageFile.
void ExpandVariable(RunState& state, std::string_view name);

void WriteMarkerComment(RunState& state);

// Copies the rest of MessageStream into PageFile unchanged.
void CopyMessageData(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_PAGE_TEMPLATE_COPY_H_
