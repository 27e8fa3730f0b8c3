// Moving a file that has arrived in 7decode or htmstore into its library,
// and the run's record of which library and arrival files exist.
#ifndef VELLUMIX_LIBRARY_RELOCATION_H_
#define VELLUMIX_LIBRARY_RELOCATION_H_

#include <string>
#include <string_view>

#include "driver/run_state.h"

namespace vellumix {

// Copies `source` to `target` byte for byte, keeping the source's last-write
// time, reports the move to the operator in mail\receive, and deletes the
// source. An existing target is never touched. Whatever fails, the source is
// deleted only after a complete copy that carries its time; a partial copy is
// removed. The caller learns nothing of the outcome.
void RelocateLibraryFile(RunState& state, const std::string& source, const std::string& target);

// Whether a file exists, tested at most once per run for each spelling of
// the path until a relocation touches it.
bool LibraryFileExists(RunState& state, std::string_view path);

// Forgets what is known of `path` and of every spelling of it.
void ForgetLibraryFile(RunState& state, std::string_view path);

// One spelling for all the spellings of a path that name the same file to
// the host: case and separators folded, "." and ".." resolved in the text.
std::string FoldedPath(std::string_view path);

// A mark of how much the run has forgotten, and whether a path was forgotten
// since a mark: a result kept by a caller holds while it was not.
std::size_t ForgettingMark(const RunState& state);
bool ForgottenSince(const RunState& state, std::string_view folded_path, std::size_t mark);

}  // namespace vellumix

#endif  // VELLUMIX_LIBRARY_RELOCATION_H_
