// The run from start to end: the command line, the screening of the message,
// the date stamp, and the steps of a conversion in their order.
#ifndef VELLUMIX_DRIVER_RUN_MESSAGE_H_
#define VELLUMIX_DRIVER_RUN_MESSAGE_H_

#include <string>
#include <string_view>

#include "station/outcome.h"
#include "driver/block_marks.h"
#include "driver/run_state.h"

namespace vellumix {

// Runs the program on its command-line text. Always returns 0.
int RunVellumix(std::string_view command_line);

// The run on the message of `state`, step by step, and why it ended. A
// forecast skips the station's lock and every write.
RunEnd RunMessage(RunState& state);

// What a run would do with the message at `message_path` in the station at
// `home`: the run itself, as a forecast, recording its decisions in
// `explain`. The page it would make, if any, is put in `page`.
RunEnd ForecastRun(std::string_view home, std::string_view message_path, Explanations& explain,
                   std::string* page = nullptr);

// The message path in the command-line text: the text inside a leading
// pair of double quotes, what follows the closing quote ignored; otherwise
// the text up to its last blank (the whole text when it has none), after a
// leading quote that is never closed.
std::string_view MessagePathText(std::string_view command_line);

// The station's home folder for a message: the path cut after its
// second-to-last separator (empty, the current folder, with fewer).
std::string HomeDirOf(std::string_view message_path);

// MessagePath is the MessagePathText of the command line; HomeDir is the
// HomeDirOf it.
void FormMessagePath(RunState& state, std::string_view command_line);

// Waits for the station's lock (one run at a time per station), finishes
// what runs cut off had committed to (station/roll_forward.h), then removes what
// they left behind. The run ends, nothing written, when the lock cannot be
// had or their work cannot be finished now.
void HoldStation(RunState& state);

// Removes files of the temporary pattern from the home and mail folders.
void RemoveLeftovers(const Station& station);

// Ends the run for a message that holds a 7plus part, a go_text block or an
// HTML page; a first 7plus part is published before the run ends.
void ScreenMessage(RunState& state);

// Reads the message from its start to the end of its first whole block (a
// 7plus part, a go_text ... stop_text block or an HTML page) and names it;
// kNone, the message read to its end, when it has none. Notes a 7plus
// part's number and file name. The run ends when the message cannot be read.
Block FindClosedBlock(const Station& station, Message& message, Announcement& announcement);

// Reads the clock once and fills the date stamp from it.
void MakeDateStamp(RunInputs& inputs);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_RUN_MESSAGE_H_
