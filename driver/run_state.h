// Everything one run holds from its start to its end: the station, the
// message and the inputs read once. Only the run's spine (RunMessage,
// Convert) holds it; each step takes from it only what it reads.
#ifndef VELLUMIX_DRIVER_RUN_STATE_H_
#define VELLUMIX_DRIVER_RUN_STATE_H_

#include <optional>
#include <string>
#include <vector>

#include "station/outcome.h"
#include "station/records.h"
#include "station/station_layout.h"

namespace vellumix {

struct RunState {
  Station station;
  Message message;
  RunInputs inputs;
  // Where the run records what it decides: nowhere in a real run.
  Explanations* explain = nullptr;
  // LOG as the run read it with its settings, for the journal; unset until
  // they were read whole.
  std::optional<bool> journal_wanted;
  // What went wrong after the outcome stood (RunEnd::afterwards).
  std::vector<std::string> afterwards;
};

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_RUN_STATE_H_
