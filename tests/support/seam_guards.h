// The platform's test seams held for one scope: a fixed clock, a fault hook
// and a short lock wait are put back however the test leaves, so that a
// failed assertion never leaves a hook behind for the next test.
#ifndef VELLUMIX_TESTS_SUPPORT_SEAM_GUARDS_H_
#define VELLUMIX_TESTS_SUPPORT_SEAM_GUARDS_H_

#include <chrono>
#include <cstdint>
#include <utility>

#include "platform/test_seams.h"
#include "tests/support/test_clock.h"

namespace vellumix::testing {

class FixedClock {
 public:
  explicit FixedClock(std::int64_t seconds = kTestClockSeconds) { platform::testing::SetClock(seconds); }
  ~FixedClock() { platform::testing::SetClock(std::nullopt); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

class FaultHookGuard {
 public:
  explicit FaultHookGuard(platform::testing::FaultHook hook) { platform::testing::SetFaultHook(std::move(hook)); }
  ~FaultHookGuard() { platform::testing::SetFaultHook(nullptr); }
  FaultHookGuard(const FaultHookGuard&) = delete;
  FaultHookGuard& operator=(const FaultHookGuard&) = delete;
};

class LockWaitGuard {
 public:
  explicit LockWaitGuard(std::chrono::milliseconds wait) { platform::testing::SetLockWait(wait); }
  ~LockWaitGuard() { platform::testing::SetLockWait(std::nullopt); }
  LockWaitGuard(const LockWaitGuard&) = delete;
  LockWaitGuard& operator=(const LockWaitGuard&) = delete;
};

class OneStepMoveRefusal {
 public:
  explicit OneStepMoveRefusal(bool refused = true) { platform::testing::SetOneStepMoveRefused(refused); }
  ~OneStepMoveRefusal() { platform::testing::SetOneStepMoveRefused(false); }
  OneStepMoveRefusal(const OneStepMoveRefusal&) = delete;
  OneStepMoveRefusal& operator=(const OneStepMoveRefusal&) = delete;
};

// Flushes made on the disk for one scope, as the programs make them.
class DiskFlushGuard {
 public:
  DiskFlushGuard() { platform::testing::SetDiskFlushes(true); }
  ~DiskFlushGuard() { platform::testing::SetDiskFlushes(false); }
  DiskFlushGuard(const DiskFlushGuard&) = delete;
  DiskFlushGuard& operator=(const DiskFlushGuard&) = delete;
};

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_SEAM_GUARDS_H_
