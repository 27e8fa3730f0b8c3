// The run from start to end: the command line, the screening of the message,
// the date stamp, and the steps of a conversion in their order.
#ifndef VELLUMIX_DRIVER_RUN_MESSAGE_H_
#define VELLUMIX_DRIVER_RUN_MESSAGE_H_

#include <string>
#include <string_view>

#include "station/outcome.h"
#include "driver/block_marks.h"
#include "driver/run_state.h"
#include "station/effects.h"

namespace vellumix {

// Runs the program on its command-line text. Always returns 0.
int RunVellumix(std::string_view command_line);

// The run on the message of `state`, step by step, and why it ended; every
// effect on the station goes through `effects`, which the caller chooses
// once (RunVellumix: the disk).
RunEnd RunMessage(RunState& state, Effects& effects);

// The message the command line names (MessagePathFrom).
std::string FormMessagePath(std::string_view command_line);
// A run at its start: the message the command line names, in the station
// it lies in (StationOfMessage).
RunState RunFor(std::string_view command_line);

// Ends the run for a message that holds a 7plus part, a go_text block or an
// HTML page; a first 7plus part is published before the run ends. Else the
// message's stream is left open at its start, for the conversion.
void ScreenMessage(const Station& station, Message& message, Effects& effects, Explanations* explain);

// Reads the message from its start to the end of its first whole block (a
// 7plus part, a go_text ... stop_text block or an HTML page) and names it;
// kNone, the message read to its end, when it has none. Notes a 7plus
// part's number and file name. The run ends when the message cannot be read.
Block FindClosedBlock(const Station& station, Message& message, SevenPlusPart& part);

// Reads the clock once and fills the date stamp from it.
void MakeDateStamp(RunInputs& inputs);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_RUN_MESSAGE_H_
