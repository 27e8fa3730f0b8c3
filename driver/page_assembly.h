// The page: template choice, header lines, the template copied with its
// variables, and the page put in the place of the message.
#ifndef VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_
#define VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_

#include <string>

#include "run/run_state.h"

namespace vellumix {

// Chooses the template and writes the page under a temporary name in mail\,
// flushed to the disk; closes the message and the template. The run ends,
// the message untouched, when a file cannot be opened or the page could not
// be written whole.
void AssemblePage(RunState& state);

// Without a TEMPLATE key a page uses one of blank00.htm to blank59.htm.
constexpr int kBlankTemplates = 60;
std::string BlankTemplatePath(const RunState& state, int number);

// Chooses the template (a blank one for the clock when none is named) and
// opens it. The run ends when there is none.
platform::InputStream OpenTemplate(RunState& state);

// Writes the page's text into `out`: the header lines, then the template
// with its variables; closes the message and the template. Sets PageFailed
// when a stream feeding the page failed. The run's page and the review's
// copy of it are written by this one piece of code.
void WritePageText(RunState& state, platform::InputStream& template_stream, platform::OutputStream& out);

// Puts the page in the place of the message in one step. The run ends when
// that fails, the message as it was.
void ReplaceMessage(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_
