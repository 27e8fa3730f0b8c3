// Everything one run holds from its start to its end: the station, the
// message, the inputs read once, an announcement's results, and the
// station's lock.
#ifndef VELLUMIX_DRIVER_RUN_STATE_H_
#define VELLUMIX_DRIVER_RUN_STATE_H_

#include <string>

#include "platform/platform.h"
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
  // A forecast decides everything a run would and writes nothing: no page
  // is put in place, no mail posted, no log written, no file moved. The
  // page it would put in place of the message is kept here.
  bool forecast = false;
  std::string forecast_page;
  platform::StationLock lock;
};

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_RUN_STATE_H_
