// The page: template choice, header lines, the template copied with its
// variables, and the page put in the place of the message.
#ifndef VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_
#define VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_

#include "run/run_state.h"

namespace vellumix {

// Chooses the template and writes the page under a temporary name in mail\,
// flushed to the disk; closes the message and the template. The run ends,
// the message untouched, when a file cannot be opened or the page could not
// be written whole.
void AssemblePage(RunState& state);

// Puts the page in the place of the message in one step. The run ends when
// that fails, the message as it was.
void ReplaceMessage(RunState& state);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_
