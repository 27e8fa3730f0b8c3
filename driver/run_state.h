// Everything one run holds from its start to its end: the station, the
// message, the inputs read once, and what the message's 7plus part says.
// Each step takes from it only what it reads.
#ifndef VELLUMIX_DRIVER_RUN_STATE_H_
#define VELLUMIX_DRIVER_RUN_STATE_H_

#include <optional>
#include <string>

#include "station/outcome.h"
#include "station/records.h"
#include "station/station_layout.h"

namespace vellumix {

struct RunState {
  Station station;
  Message message;
  RunInputs inputs;
  Announcement announcement;
  // Where the run records what it decides: nowhere in a real run.
  Explanations* explain = nullptr;
  // LOG as the run read it with its settings, for the journal; unset until
  // they were read whole.
  std::optional<bool> journal_wanted;
};

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_RUN_STATE_H_
