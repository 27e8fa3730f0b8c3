// The run in-process, on the disk's effects as the program makes it, for
// tests that look at its end and its record.
#ifndef VELLUMIX_TESTS_SUPPORT_RUN_ON_DISK_H_
#define VELLUMIX_TESTS_SUPPORT_RUN_ON_DISK_H_

#include "driver/disk_effects.h"
#include "driver/run_message.h"

namespace vellumix::testing {

inline RunEnd RunOnDisk(RunState& state) {
  DiskEffects disk;
  return RunMessage(state, disk);
}

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_RUN_ON_DISK_H_
