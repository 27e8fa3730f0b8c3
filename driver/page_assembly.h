// The page: template choice, header lines, the template copied with its
// variables, and the page put in the place of the message.
#ifndef VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_
#define VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_

#include "driver/run_state.h"

namespace vellumix {

// Chooses the template and writes PageFile (mail\html_out.htm); closes the
// message, the template and the page. The run ends, the message untouched,
// when a file cannot be opened or the page could not be written whole.
void AssemblePage(RunState& state);

// Puts the page in the place of the message in one step and scans it for
// library references. A failed replacement leaves the message as it was.
void ReplaceMessage(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_
