// The platform's test seams held for one scope: a fixed clock, failing
// system calls and a short lock wait are put back however the test leaves,
// so that a failed assertion never leaves a fault behind for the next test.
#ifndef VELLUMIX_TESTS_SUPPORT_SEAM_GUARDS_H_
#define VELLUMIX_TESTS_SUPPORT_SEAM_GUARDS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/test_seams.h"
#include "tests/support/system_calls.h"
#include "tests/support/test_clock.h"

namespace vellumix::testing {

class FixedClock {
 public:
  explicit FixedClock(std::int64_t seconds = kTestClockSeconds) { platform::testing::SetClock(seconds); }
  ~FixedClock() { platform::testing::SetClock(std::nullopt); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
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

// Picks the system calls a test fails, by their name (tests/support/
// system_calls.h) and the path they are made on.
using CallMatch = std::function<bool(std::string_view call, std::string_view path)>;

// System calls failed by name, count, path or a rule of the test's own
// while the guard lives; the waits for held files start afresh on either
// side.
class SystemCallFaults {
 public:
  SystemCallFaults() { platform::testing::ForgetHoldWaits(); }
  // Every call `fails` picks fails with an I/O error; none where it is empty.
  explicit SystemCallFaults(CallMatch fails) : SystemCallFaults() {
    if (fails)
      platform::testing::SetSystemCallRule([fails = std::move(fails)](std::string_view call, std::string_view path) {
        return fails(call, path) ? kIoError : 0;
      });
  }
  ~SystemCallFaults() {
    platform::testing::ClearSystemCallFaults();
    platform::testing::ForgetHoldWaits();
  }
  SystemCallFaults(const SystemCallFaults&) = delete;
  SystemCallFaults& operator=(const SystemCallFaults&) = delete;

  // As platform::testing::FailSystemCall and FailSystemCallOn; false for a
  // name the platform does not make.
  bool Fail(std::string_view name, int nth, int error, int count = 1) {
    return platform::testing::FailSystemCall(name, nth, error, count);
  }
  bool FailOn(std::string_view name, std::string_view path, int nth, int error, int count = 1) {
    return platform::testing::FailSystemCallOn(name, path, nth, error, count);
  }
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
